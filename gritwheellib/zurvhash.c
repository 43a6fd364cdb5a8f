#include "zurvhash.h"

/* Stand-in for the game's routine: 32-bit FNV-1a over the bytes of the text. */
uint32_t GRITWHEEL_CALL zurvhash(const char* text) {
    uint32_t hash = 2166136261u;
    for (const unsigned char* byte = (const unsigned char*)text; *byte != 0; ++byte) {
        hash ^= *byte;
        hash *= 16777619u;
    }
    return hash;
}
