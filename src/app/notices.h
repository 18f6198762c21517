#pragma once
// The notices every page shows alike, and how long a page's notice stays before its timer
// closes it. A page keeps its own texts beside it.

namespace mc {

inline constexpr const char* kOpenComFailed = "Open COM failed!";
inline constexpr const char* kConnectFailed = "Connect to Matrix failed!";
inline constexpr const char* kTimeOut = "Time out!";
inline constexpr const char* kStandby = "Matrix is in standby mode!";

inline constexpr int kNoticeMs = 1500;
inline constexpr int kStandbyNoticeMs = 2500;  // the standby notice stays longer

}  // namespace mc
