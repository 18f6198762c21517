#pragma once
// One row per output: its controls, and the timers and waits of its switch and its query.
// Output k (1..8) is row k - 1.

#include <array>
#include <cstdint>

#include "app/exchange.h"
#include "matrix/matrix_ids.h"

namespace mc::matrix {

struct OutputRow {
    int number;          // 1..8 on the wire
    const char* caption;
    int groupBox;
    int display;
    std::array<int, kInputCount> inputs;  // buttons of inputs 1..8
    int previous;
    int next;
    Exchange switchExchange;  // the switch command and its acknowledgement
    Exchange queryExchange;   // the routing query and its reply
};

namespace detail {
constexpr int kSwitchRetryMs = 3000;
constexpr int kGiveUpMs = 5000;
// The read-back starts with output 1 and gives it 3000 ms; each later query, sent on the
// previous reply, gets 5000 ms.
constexpr int QueryRetryMs(int k) { return k == 1 ? 3000 : 5000; }
constexpr Exchange SwitchOf(int k) { return {2 * k - 1, 2 * k, kSwitchRetryMs, kGiveUpMs}; }
constexpr Exchange QueryOf(int k) { return {16 + 2 * k, 17 + 2 * k, QueryRetryMs(k), kGiveUpMs}; }
}  // namespace detail

inline constexpr std::array<OutputRow, kOutputCount> kOutputs{{
    {1, "OUTPUT A", 1200, 1062, {1138, 1050, 1051, 1052, 1085, 1086, 1087, 1088}, 1057, 1058,
     detail::SwitchOf(1), detail::QueryOf(1)},
    {2, "OUTPUT B", 1201, 1063, {1139, 1140, 1141, 1142, 1151, 1152, 1153, 1154}, 1059, 1080,
     detail::SwitchOf(2), detail::QueryOf(2)},
    {3, "OUTPUT C", 1202, 1064, {1143, 1144, 1145, 1146, 1156, 1157, 1158, 1159}, 1081, 1082,
     detail::SwitchOf(3), detail::QueryOf(3)},
    {4, "OUTPUT D", 1203, 1065, {1147, 1148, 1149, 1150, 1160, 1161, 1162, 1163}, 1083, 1084,
     detail::SwitchOf(4), detail::QueryOf(4)},
    {5, "OUTPUT E", 1196, 1066, {1164, 1165, 1166, 1167, 1168, 1169, 1170, 1171}, 1089, 1090,
     detail::SwitchOf(5), detail::QueryOf(5)},
    {6, "OUTPUT F", 1197, 1067, {1172, 1173, 1174, 1175, 1176, 1177, 1178, 1179}, 1094, 1095,
     detail::SwitchOf(6), detail::QueryOf(6)},
    {7, "OUTPUT G", 1198, 1068, {1180, 1181, 1182, 1183, 1184, 1185, 1186, 1187}, 1096, 1097,
     detail::SwitchOf(7), detail::QueryOf(7)},
    {8, "OUTPUT H", 1199, 1069, {1188, 1189, 1190, 1191, 1192, 1193, 1194, 1195}, 1098, 1099,
     detail::SwitchOf(8), detail::QueryOf(8)},
}};

// The row of output k, or nullptr outside 1..8.
inline const OutputRow* OutputNumber(int k) {
    return k >= 1 && k <= kOutputCount ? &kOutputs[static_cast<std::size_t>(k - 1)] : nullptr;
}

}  // namespace mc::matrix
