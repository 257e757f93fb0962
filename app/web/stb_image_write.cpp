// The PNG writer's code for the browser build (on the desktop it comes from Debian's libstb).
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
