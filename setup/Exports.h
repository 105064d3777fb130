#pragma once
// Functions that the installer calls in libKolvrin.so.

extern "C" {
int setup_init();
}
