/*
 * Defines the Gx binding to libgxiapi.so from the header's call list.
 */
#include "camera/sdk/gxsdk.h"

MOULD_SDK_DEFINE(GxSdk, Gx, "libgxiapi.so", MOULD_GX_CALLS)
