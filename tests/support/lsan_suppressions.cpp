// glibc keeps the locale search path that newlocale reads from LOCPATH for the life of the
// process; the leak checker would report it as a leak of the one test that sets LOCPATH.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:argz_add_sep\n"; }
