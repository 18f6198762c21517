// The page's reply decoder: upgrade_replies.h tells which step a reply is; the page runs it.

#include <array>

#include "firmware/firmware_ids.h"
#include "firmware/firmware_page.h"
#include "firmware/page_texts.h"
#include "firmware/part_layout.h"
#include "firmware/upgrade_replies.h"
#include "firmware/upgrade_timers.h"
#include "link/app_state.h"

namespace mc {

using namespace firmware;

namespace {

constexpr std::uint8_t kBoundaryAck = 0xB0;
constexpr std::uint8_t kBlockAck = 0x40;
constexpr std::uint8_t kWrittenAck = 0xFE;  // p3 of "part written"
constexpr int kBoundarySkipBlocks = static_cast<int>(kBlocksPerBank - kBlockBeforeBoundary - 1);
constexpr int kBoundarySkipBytes = kBoundarySkipBlocks * static_cast<int>(kBlockDataSize);
constexpr int kBankBlocks = static_cast<int>(kBlocksPerBank);

constexpr std::string_view kColumnGap = "          ";

std::string DeviceName(std::uint8_t type) {
    switch (type) {
        case 1: return "HDMI MATRIX";
        case 2: return "HDBT MATRIX";
        case 3: return "HDMI+HDBT etc MATRIX";
        default: return {};
    }
}

}  // namespace

std::string CFirmwarePage::DeviceIdentity::Description() const {
    std::string text = "Device: " + type + " " + size;
    if (!version.empty()) text += std::string(kColumnGap) + "Version: " + version;
    return text;
}

using namespace command;

void CFirmwarePage::OnReply(const Reply& reply) {
    using C = CFirmwarePage;
    // In the order of UpgradeReply, None first.
    static constexpr std::array<void (C::*)(const Reply&), kUpgradeReplyKinds> kSteps{{
        nullptr,
        &C::OnDeviceType,
        &C::OnRebootDone,
        &C::OnMatrixSize,
        &C::OnVersion,
        &C::OnIdentification,
        &C::OnPart1StartAccepted,
        &C::OnPart1Refused,
        &C::OnPart1Prepared,
        &C::OnPart1BlockStored,
        &C::OnPart1Written,
        &C::OnPart2StartAccepted,
        &C::OnPart2Refused,
        &C::OnPart2BlockStored,
        &C::OnPart2Written,
        &C::OnPart3StartAccepted,
        &C::OnPart3BlockStored,
        &C::OnStandby,
    }};
    const UpgradeReply step =
        DecodeUpgradeReply(reply.frame, reply.path == Path::Tcp, {upgradeRequested, deviceInfoMode, queryReady});
    // A frame with a wrong checksum is no reply, report or answer.
    if (step == UpgradeReply::None || !ChecksumValid(reply.frame)) return;
    if (step != UpgradeReply::Standby) {
        if (!IsAwaitedStep(step, reply)) return;
        awaitedSteps_.reset();  // the step that follows says what it waits for
    }
    (this->*kSteps[static_cast<std::size_t>(step)])(reply);
}

// --- what the page waits for ------------------------------------------------------------------

void CFirmwarePage::AwaitSteps(std::initializer_list<UpgradeReply> steps) {
    awaitedSteps_.reset();
    for (UpgradeReply step : steps)
        if (step != UpgradeReply::None) awaitedSteps_.set(static_cast<std::size_t>(step));
}

bool CFirmwarePage::IsAwaitedStep(UpgradeReply step, const Reply& reply) const {
    if (!awaitedSteps_.test(static_cast<std::size_t>(step))) return false;
    switch (step) {
        case UpgradeReply::Part1BlockStored:
        case UpgradeReply::Part2BlockStored:
        case UpgradeReply::Part3BlockStored:
        case UpgradeReply::Part1Written:
        case UpgradeReply::Part2Written: return AcknowledgesBlockSent(reply.body);
        default: return true;
    }
}

// Part 1's block 240 is acknowledged with the boundary mark B0; every other block, and the
// part's end, with its own number.
bool CFirmwarePage::AcknowledgesBlockSent(const FrameBody& body) const {
    if (currentPart == 1 && blockSent_ == kBankBlocks - kBoundarySkipBlocks - 1 && body.p3 != kWrittenAck)
        return body.p6 == kBoundaryAck;
    return (currentPart != 1 || body.p6 == kBlockAck) && body.p7 == blockSent_;
}

// --- device information -------------------------------------------------------------------

// An unknown type keeps the name the device gave before.
void CFirmwarePage::OnDeviceType(const Reply& reply) {
    if (std::string name = DeviceName(reply.body.p1); !name.empty()) Identity(reply.path).type = std::move(name);
    AwaitSteps({UpgradeReply::MatrixSize});
    SendUpgradeFrame(kMatrixSize, {});
}

void CFirmwarePage::OnMatrixSize(const Reply& reply) {
    Identity(reply.path).size = std::to_string(reply.body.p1) + "x" + std::to_string(reply.body.p3);
    AwaitSteps({UpgradeReply::Version});
    SendUpgradeFrame(kVersion, {});
}

// Over TCP the version ends the sequence; serial asks for the identification too.
void CFirmwarePage::OnVersion(const Reply& reply) {
    DeviceIdentity& identity = Identity(reply.path);
    identity.version = std::to_string(reply.body.p1) + "." + std::to_string(reply.body.p3);
    if (reply.path == Path::Tcp) return SetItemText(kStatusLine, identity.Description());
    AwaitSteps({UpgradeReply::Identification});
    SendUpgradeFrame(kIdentification, {});
}

void CFirmwarePage::OnIdentification(const Reply& reply) {
    if (reply.path == Path::Tcp) return;
    // The body's eight bytes are the identification text.
    const auto body = reply.frame.begin() + kFrameBody;
    std::string id(body, body + 8);
    SetItemText(kStatusLine, Identity(reply.path).Description() + " - " + id);
}

// --- part 1 -----------------------------------------------------------------------------------

// A start accepted after the upgrade ended (refused, timed out) starts nothing.
void CFirmwarePage::OnPart1StartAccepted(const Reply&) {
    if (upgradeRunning == 0) return;
    KillTimer(kPart1StartRetry);
    KillTimer(kPart1StartGiveUp);
    SetTimer(kPrepareTimer, kPrepareDelayMs);
}

void CFirmwarePage::OnPart1Refused(const Reply&) { Refused(1); }

void CFirmwarePage::OnPart1Prepared(const Reply&) {
    KillTimer(kPrepare80Retry);
    KillTimer(kPrepare80GiveUp);
    if (prepareStage == 0) {
        SendPrepare10();
        SetTimer(kPrepare10Retry, kPrepare10WaitMs);
        WriteSentLog(kSeparator);
        prepareStage = 1;
        return;
    }
    KillTimer(kPrepare10Retry);
    KillTimer(kPrepare10GiveUp);
    blockNumber = 0;
    SendBlockCommand(1, false);
    WriteSentLog(kSeparator);
    prepareStage = 0;
    PrepareBlock(1, 0, true);
    SetTimer(kFirstBlockTimer, kFirstBlockDelayMs);
}

// A block acknowledgement counts only for the part that runs: the layout of another part is
// empty then, its last block lies past any image, and each acknowledgement would send yet
// another block, for ever.
void CFirmwarePage::OnPart1BlockStored(const Reply& reply) {
    if (currentPart != 1) return;
    for (int id : {kBlockRetry, kBlockGiveUp, kFirstBlockRetry, kFirstBlockGiveUp}) KillTimer(id);
    // Each B0 takes the upgrade to the first block of the next bank: the blocks left in this
    // one are counted, not sent.
    if (reply.body.p6 == kBoundaryAck) {
        progressPos += kBoundarySkipBytes;
        blockNumber = 0;
        blockIndex = (blockIndex / kBankBlocks + 1) * kBankBlocks - 1;
    } else if (reply.body.p6 == kBlockAck) {
        blockNumber = reply.body.p7 + 1;
    }
    ++blockIndex;
    NextPart1Block();
}

// The give-up of the last block goes too: it would otherwise end the reboot wait.
void CFirmwarePage::OnPart1Written(const Reply&) {
    KillTimer(kBlockRetry);
    KillTimer(kBlockGiveUp);
    WriteMessage(kRebooting);
    AwaitSteps({UpgradeReply::RebootDone});
    SendDeviceTypeQuery();
    SetTimer(kFirstRebootTimer, kRebootQueryMs);
}

// --- part 2 -----------------------------------------------------------------------------------

void CFirmwarePage::OnPart2StartAccepted(const Reply&) {
    if (upgradeRunning == 0) return;  // see OnPart1StartAccepted
    KillTimer(kPart2StartRetry);
    KillTimer(kPart2StartGiveUp);
    blockNumber = 0;
    SendBlockCommand(2, false);
    WriteSentLog(kSeparator);
    PrepareBlock(2, partEnd[1], true);
    SetTimer(kFirstBlockTimer, kFirstBlockDelayMs);
}

void CFirmwarePage::OnPart2Refused(const Reply&) { Refused(2); }

void CFirmwarePage::OnPart2BlockStored(const Reply& reply) {
    if (currentPart != 2) return;  // see OnPart1BlockStored
    for (int id : {kBlockRetry, kBlockGiveUp, kFirstBlockRetry, kFirstBlockGiveUp}) KillTimer(id);
    blockNumber = reply.body.p7 + 1;
    const std::uint64_t last = LastBlockOf(2);
    if (static_cast<std::uint64_t>(blockNumber) > last) return AfterLastBlock();
    SendBlockCommand(2, static_cast<std::uint64_t>(blockNumber) == last);
    WriteSentLog(kSeparator);
    PrepareBlock(2, partEnd[1] + static_cast<std::uint64_t>(blockNumber) * kBlockDataSize, true);
    SetTimer(kNextBlockTimer, kNextBlockDelayMs);
}

void CFirmwarePage::OnPart2Written(const Reply&) {
    KillTimer(kBlockRetry);
    KillTimer(kBlockGiveUp);
    WriteMessage(kPart2Complete);
    AwaitSteps({UpgradeReply::RebootDone});
    SendDeviceTypeQuery();
    SetTimer(kFirstRebootTimer, kRebootQueryMs);
    WriteMessage(kRebooting);
}

// --- part 3: blocks only, uncounted; no reply ends it -----------------------------------------

void CFirmwarePage::OnPart3StartAccepted(const Reply&) {
    KillTimer(kBlockGiveUp);  // the start's give-up; the blocks have their own
    blockNumber = 0;
    SendBlockCommand(3, false);
    WriteSentLog(kSeparator);
    PrepareBlock(3, partEnd[1] + partEnd[2], false);
    SetTimer(kFirstBlockTimer, kFirstBlockDelayMs);
}

void CFirmwarePage::OnPart3BlockStored(const Reply& reply) {
    if (currentPart != 3) return;  // see OnPart1BlockStored
    blockNumber = reply.body.p7 + 1;
    const std::uint64_t last = LastBlockOf(3);
    if (static_cast<std::uint64_t>(blockNumber) > last) return;
    SendBlockCommand(3, static_cast<std::uint64_t>(blockNumber) == last);
    WriteSentLog(kSeparator);
    PrepareBlock(3, partEnd[1] + partEnd[2] + static_cast<std::uint64_t>(blockNumber) * kBlockDataSize, false);
    SetTimer(kNextBlockTimer, kNextBlockDelayMs);
}

// --- reboot and standby -----------------------------------------------------------------------

void CFirmwarePage::OnRebootDone(const Reply&) {
    progressPos = 0;
    WriteMessage(kRebootOk);
    for (int id = kFirstRebootTimer; id <= kRebootGiveUpTimer; ++id) KillTimer(id);
    KillTimer(kBlockRetry);
    KillTimer(kBlockGiveUp);
    if (currentPart == 1) WriteMessage(kPart1Complete);
    if (currentPart >= 1 && currentPart <= 3 && partEnd[currentPart] < image_->Length()) {
        const std::uint64_t next = partEnd[currentPart];
        return StartPart(image_->At(next), image_->At(next + 1), currentPart);
    }
    Succeeded();
}

void CFirmwarePage::OnStandby(const Reply&) { EnterStandby(); }

}  // namespace mc
