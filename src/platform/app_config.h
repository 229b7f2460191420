#pragma once

// The build settings (LUMAVO_API_ORIGIN, LUMAVO_VERSION_CODE, LUMAVO_VERSION_NAME, LUMAVO_SUPPORT_EMAIL,
// LUMAVO_WECHAT_ACCOUNT), defined in the source CMake generates from app_config.cpp.in.
namespace lumavo::app_config {

extern const char kApiOrigin[];
extern const int kVersionCode;
extern const char kVersionName[];
extern const char kSupportEmail[];
extern const char kWechatAccount[];

} // namespace lumavo::app_config
