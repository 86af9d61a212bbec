// A shared object in the drivers folder that is no driver plug-in at all.

extern "C" __attribute__((visibility("default"))) int vnlNotADriver() {
    return 1;
}
