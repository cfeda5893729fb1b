// The browser engine frees some objects through a base without a virtual destructor inside its
// own library; AddressSanitizer would stop the test there on code that is not ours. Only this
// program, the one that starts the engine, turns that check off; the environment's settings
// still come first.
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

#if defined(__SANITIZE_ADDRESS__)
#include <gtest/gtest.h>
#include <sanitizer/lsan_interface.h>

namespace {

// The engine tears its threads and processes down while the process exits, and the leak check
// that runs at exit then finds blocks those threads still held on their way out. The check runs
// here instead, once every test has ended and while the engine is still whole, so what it
// reports is what the tests left behind; the check at exit is then skipped.
class TLeakCheckBeforeEngineExit : public testing::Environment
{
public:
    void TearDown() override { __lsan_do_leak_check(); }
};

[[maybe_unused]] const auto *const LeakCheck =
    testing::AddGlobalTestEnvironment(new TLeakCheckBeforeEngineExit);

} // namespace
#endif
