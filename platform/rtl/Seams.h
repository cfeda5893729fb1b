#pragma once
// The one way a lower part of the system reaches a higher one. Calls go down; where a lower part
// must open something above it, it declares a seam that the higher part installs at start-up and
// puts back at shut-down:
// - a hook (THook) for a routine it opens: a dialog, a tool, a maker of an object;
// - a face (TFaceSlot) for a process-wide object it talks to: the user talk, the server waiter,
//   the trace console. A face on an object the lower part already holds (a form's grid, a
//   table's current view) is an interface of the lower folder that the object implements, found
//   with dynamic_cast; it needs no slot.
// Each seam answers neutrally until installed: a hook calls its neutral routine (named beside
// its declaration), a face slot gives its neutral object or nullptr. Seams live in one registry
// per folder that declares them, which lists them for the start-up test; the start-up list
// (framework/startup) is the only installer, one entry named for each seam.

#include <functional>
#include <utility>

class TSeam
{
public:
    explicit TSeam(const char *name)
        : FName(name)
    {}
    TSeam(const TSeam &) = delete;
    TSeam &operator=(const TSeam &) = delete;

    const char *Name() const { return FName; }
    virtual bool IsNeutral() const = 0;
    // Puts the neutral answer back.
    virtual void Restore() = 0;

protected:
    ~TSeam() = default;

private:
    const char *FName;
};

template<typename Signature>
class THook;

template<typename R, typename... Args>
class THook<R(Args...)> final : public TSeam
{
public:
    using TRoutine = std::function<R(Args...)>;

    THook(const char *name, R (*neutral)(Args...))
        : TSeam(name)
        , FNeutral(neutral)
    {}

    R operator()(Args... args) const
    {
        if (FRoutine)
            return FRoutine(std::forward<Args>(args)...);
        return FNeutral(std::forward<Args>(args)...);
    }
    // An empty routine puts the neutral answer back.
    void Install(TRoutine routine) { FRoutine = std::move(routine); }
    // The routine installed; empty while the neutral one answers.
    const TRoutine &Installed() const { return FRoutine; }
    bool IsNeutral() const override { return !FRoutine; }
    void Restore() override { FRoutine = nullptr; }

private:
    R (*FNeutral)(Args...);
    TRoutine FRoutine;
};

// A process-wide object of a higher part, not owned: it stays until restored.
template<typename TFace>
class TFaceSlot final : public TSeam
{
public:
    explicit TFaceSlot(const char *name, TFace *neutral = nullptr)
        : TSeam(name)
        , FNeutral(neutral)
    {}

    // The installed face, else the neutral one (nullptr for a slot without one).
    TFace *Current() const { return FInstalled ? FInstalled : FNeutral; }
    // The installed face; nullptr while the neutral one answers.
    TFace *Installed() const { return FInstalled; }
    void Install(TFace &face) { FInstalled = &face; }
    bool IsNeutral() const override { return !FInstalled; }
    void Restore() override { FInstalled = nullptr; }

private:
    TFace *FNeutral;
    TFace *FInstalled = nullptr;
};
