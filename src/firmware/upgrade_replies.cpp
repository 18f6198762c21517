/*
 * Turns a reply frame into the upgrade step it stands for by looking it up in a constant table. A
 * row matches when its command key and its listed body bytes fit and when the page's flags admit
 * its kind. DecodeUpgradeReply chooses the order in which rows are tried, and the first one that
 * applies wins. No state is kept between calls, so the caller passes its current flags with each
 * reply.
 */
#include "firmware/upgrade_replies.h"

#include <algorithm>
#include <array>

#include "link/command_set.h"

namespace mc::firmware {

namespace {

enum class RowKind { DeviceInfo, RebootDone, Upgrade, Standby };

struct ByteIs {
    std::uint8_t FrameBody::*field;
    std::uint8_t value;
};

constexpr std::uint8_t kAccepted = 0xAA;
constexpr std::uint8_t kRefused = 0x44;
// The same value as kWrittenMark, but tested in p1, while the written mark stands in p3.
constexpr std::uint8_t kPart3Accepted = 0xFE;
constexpr std::uint8_t kWrittenMark = 0xFE;

constexpr std::size_t kMaxTests = 5;

struct Row {
    CommandKey key;
    RowKind kind;
    std::array<ByteIs, kMaxTests> tests;
    // Entries behind this count are value-initialised and hold null member pointers, so the count
    // must not exceed the tests written in the row.
    std::size_t testCount;
    UpgradeReply reply;

    // With a testCount of 0 the range is empty and all_of yields true, so the key alone decides.
    bool BytesMatch(const CommandFrame& frame) const {
        const FrameBody body = BodyOf(frame);
        return KeyOf(frame) == key &&
               std::all_of(tests.begin(), tests.begin() + static_cast<std::ptrdiff_t>(testCount),
                           [&](const ByteIs& t) { return body.*t.field == t.value; });
    }
};

using namespace command;
using K = RowKind;
using R = UpgradeReply;

// Part 1's replies with p1 = 0 differ in p3 to p5: p4 = 1 and p5 = 1 is a stored block, p3 = FE,
// p4 = 0 and p5 = 1 a written part. p6 is left untested because OnPart1BlockStored tells B0 from
// 40 itself.
constexpr Row kRows[] = {
    {kDeviceType, K::DeviceInfo, {}, 0, R::DeviceType},
    {kDeviceType, K::RebootDone, {{{&FrameBody::p1, 0x01}, {&FrameBody::p2, 0x00}}}, 2, R::RebootDone},
    {kMatrixSize, K::DeviceInfo, {}, 0, R::MatrixSize},
    {kVersion, K::DeviceInfo, {}, 0, R::Version},
    {kIdentification, K::DeviceInfo, {}, 0, R::Identification},
    {kFirmwarePart1, K::Upgrade, {{{&FrameBody::p1, kAccepted}, {&FrameBody::p3, 0}, {&FrameBody::p4, 0}, {&FrameBody::p5, 0}, {&FrameBody::p7, 0}}}, 5, R::Part1StartAccepted},
    {kFirmwarePart1, K::Upgrade, {{{&FrameBody::p1, kRefused}, {&FrameBody::p3, 0}, {&FrameBody::p4, 0}, {&FrameBody::p5, 0}, {&FrameBody::p7, 0}}}, 5, R::Part1Refused},
    {kFirmwarePart1, K::Upgrade, {{{&FrameBody::p1, 0}, {&FrameBody::p3, 0}, {&FrameBody::p4, 0}, {&FrameBody::p5, 0}, {&FrameBody::p7, 0}}}, 5, R::Part1Prepared},
    {kFirmwarePart1, K::Upgrade, {{{&FrameBody::p1, 0}, {&FrameBody::p4, 1}, {&FrameBody::p5, 1}}}, 3, R::Part1BlockStored},
    {kFirmwarePart1, K::Upgrade, {{{&FrameBody::p1, 0}, {&FrameBody::p3, kWrittenMark}, {&FrameBody::p4, 0}, {&FrameBody::p5, 1}}}, 4, R::Part1Written},
    {kFirmwarePart2, K::Upgrade, {{{&FrameBody::p1, kAccepted}, {&FrameBody::p4, 0}}}, 2, R::Part2StartAccepted},
    {kFirmwarePart2, K::Upgrade, {{{&FrameBody::p1, kRefused}, {&FrameBody::p3, 0}, {&FrameBody::p4, 0}, {&FrameBody::p5, 0}, {&FrameBody::p7, 0}}}, 5, R::Part2Refused},
    {kFirmwarePart2, K::Upgrade, {{{&FrameBody::p1, 0}, {&FrameBody::p4, 1}, {&FrameBody::p5, 1}}}, 3, R::Part2BlockStored},
    {kFirmwarePart2, K::Upgrade, {{{&FrameBody::p1, 0}, {&FrameBody::p3, kWrittenMark}, {&FrameBody::p4, 0}, {&FrameBody::p5, 1}}}, 4, R::Part2Written},
    {kFirmwarePart2, K::Upgrade, {{{&FrameBody::p1, kPart3Accepted}, {&FrameBody::p4, 0}}}, 2, R::Part3StartAccepted},
    {kFirmwarePart3, K::Upgrade, {{{&FrameBody::p1, 0}, {&FrameBody::p4, 1}, {&FrameBody::p5, 1}}}, 3, R::Part3BlockStored},
    {kStandbyReport, K::Standby, {}, 0, R::Standby},
};

// Over serial the upgrade and standby rows need no flag; device information and the reboot check
// share a key there and are told apart by upgradeRequested.
bool Applies(const Row& row, const CommandFrame& frame, bool tcp, const UpgradeReplyFlags& flags) {
    if (!row.BytesMatch(frame)) return false;
    switch (row.kind) {
        case K::DeviceInfo: return flags.upgradeRequested == 0;
        case K::RebootDone: return tcp ? flags.deviceInfoMode == 0 : flags.upgradeRequested == 1;
        case K::Upgrade: return !tcp || flags.deviceInfoMode == 0;
        case K::Standby: return !tcp || flags.queryReady == 1;
    }
    return false;
}

}  // namespace

UpgradeReply DecodeUpgradeReply(const CommandFrame& frame, bool tcp, const UpgradeReplyFlags& flags) {
    if (!tcp) {
        for (const Row& row : kRows)
            if (Applies(row, frame, false, flags)) return row.reply;
        return R::None;
    }
    static constexpr RowKind kTcpPasses[] = {K::Standby, K::DeviceInfo, K::Upgrade};
    for (RowKind pass : kTcpPasses)
        for (const Row& row : kRows) {
            // RebootDone has no pass of its own and would never match over TCP without this
            // mapping.
            const RowKind kind = row.kind == K::RebootDone ? K::Upgrade : row.kind;
            if (kind == pass && Applies(row, frame, true, flags)) return row.reply;
        }
    return R::None;
}

}  // namespace mc::firmware
