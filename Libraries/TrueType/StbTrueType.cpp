// The stb_truetype implementation for the whole program (text measuring,
// rendering and the baked font atlases share it).
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
