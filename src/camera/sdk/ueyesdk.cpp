/*
 * Ties the uEye call list to its library file.
 */
#include "camera/sdk/ueyesdk.h"

MOULD_SDK_DEFINE(UeyeSdk, Ueye, "libueye_api.so", MOULD_UEYE_CALLS)
