// The browser engine frees some objects through a base without a virtual destructor inside its
// own library; AddressSanitizer would stop the test there on code that is not ours. Only this
// program, the one that starts the engine, turns that check off; the environment's settings
// still come first.
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
