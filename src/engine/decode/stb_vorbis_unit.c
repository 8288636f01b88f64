/* The Vorbis decoder of Debian's libstb-dev, compiled here from the installed
   header (which carries its implementation); nothing of it is kept in the tree. */
#include <stb_vorbis.h>
