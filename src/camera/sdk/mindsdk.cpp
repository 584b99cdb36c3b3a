/*
 * Defines the Mind binding to libMVSDK.so from the header's call list.
 */
#include "camera/sdk/mindsdk.h"

MOULD_SDK_DEFINE(MindSdk, Mind, "libMVSDK.so", MOULD_MIND_CALLS)
