/*
 * Defines the Dvp binding to libdvp.so from the header's call list.
 */
#include "camera/sdk/dvpsdk.h"

MOULD_SDK_DEFINE(DvpSdk, Dvp, "libdvp.so", MOULD_DVP_CALLS)
