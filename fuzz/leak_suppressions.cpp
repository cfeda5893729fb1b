// What LeakSanitizer reports at a fuzz target's exit that is not the program's to free: the
// system's font configuration keeps the caches it fills as fonts are first asked for. Every fuzz
// target links this file, so a target that comes to make forms or fonts needs nothing of its own.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}
