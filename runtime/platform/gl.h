// The OpenGL headers for the graphics folders: the 1.1 entry points are linked directly, the
// ARB extension entry points are typed by glext.h and fetched through glFunctionAddress.
// Needs: libGL (Mesa).
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>
