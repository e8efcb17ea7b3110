// The maker's settings: the web-site address (shown by the about window and stored in record
// one of every new database) and the maker's notice.
#pragma once

namespace shell {

inline constexpr char makerWebSite[] = "https://clipnest.example.org/";
inline constexpr char makerNotice[] = "Clipnest 1.0 \u00b7 made by the Clipnest developers";

}  // namespace shell
