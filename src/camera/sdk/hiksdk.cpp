/*
 * Defines the Hik binding to libMvCameraControl.so from the header's call list.
 */
#include "camera/sdk/hiksdk.h"

MOULD_SDK_DEFINE(HikSdk, Hik, "libMvCameraControl.so", MOULD_HIK_CALLS)
