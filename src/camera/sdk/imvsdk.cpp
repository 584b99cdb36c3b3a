/*
 * Defines the Imv binding to libDHSDK.so from the header's call list.
 */
#include "camera/sdk/imvsdk.h"

MOULD_SDK_DEFINE(ImvSdk, Imv, "libDHSDK.so", MOULD_IMV_CALLS)
