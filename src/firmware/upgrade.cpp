// The upgrade: the frames and blocks it sends, the parts and their sequences, and how it
// ends. Replies (reply_decoder.cpp) and timers (upgrade_timers.cpp) drive these steps.

#include "app/dialog_boxes.h"
#include "firmware/firmware_ids.h"
#include "firmware/firmware_page.h"
#include "firmware/merged_image.h"
#include "firmware/page_texts.h"
#include "firmware/part_layout.h"
#include "firmware/upgrade_timers.h"
#include "link/app_state.h"
#include "platform/serial.h"
#include "platform/system_dialogs.h"

namespace mc {

using namespace firmware;

namespace {

// p6 and p7 of a frame: 40 and the block number, except that the device's 64 KiB boundary
// is announced as B0 01 while the next block number is 240.
constexpr std::uint8_t kFrameMark = 0x40;
constexpr std::uint8_t kBoundaryMark = 0xB0;
constexpr std::uint8_t kBoundaryNumber = 0x01;
constexpr std::uint8_t kLastBlockMark = 0xFE;  // p3 of the last-block command

constexpr std::uint8_t kDataCommand = 0xAA;
constexpr std::uint8_t kLastBlockCommand = 0x56;
constexpr std::uint8_t kPrepare80 = 0x80;
constexpr std::uint8_t kPrepare10 = 0x10;

}  // namespace

// --- starting ---------------------------------------------------------------------------------

void CFirmwarePage::StartUpgrade() {
    deviceInfoMode = 0;
    upgradeRequested = 1;
    if (state_.TcpMode() ? state_.tcpConnected == 0 : !serialChannel || !serialChannel->IsOpen())
        return ShowTimedNotice(state_.TcpMode() ? kConnectFailed : kOpenComFailed, kNoticeMs);
    partEnd = {};
    blockNumber = 0;
    blockIndex = 0;
    prepareStage = 0;
    progressPos = 0;
    upgradeRunning = 1;
    StartPart(image_->At(0), image_->At(1), 0);
}

// "Upgrade failed!": the image cannot be upgraded from here on.
void CFirmwarePage::FailUpgrade() {
    AwaitSteps({});
    ArmNoticeClose(kNoticeMs);
    boxes_.ShowNotice(kUpgradeFailed);
    upgradeRunning = 0;
    EnableItem(kUpgradeButton, true);
}

void CFirmwarePage::StartPart(std::uint8_t first, std::uint8_t second, int previousPart) {
    const SectionMarker* marker = FindSectionMarker(first, second);
    // Sections come in a fixed order: a second section of a part that ran (two slave images,
    // say) would start that part over for ever, so it fails like a missing marker.
    // The button was disabled if a part ran before; it comes back with the failure.
    if (!marker || marker->part <= previousPart) return FailUpgrade();
    const int part = marker->part;
    switch (part) {
        case 1: partEnd[1] = image_->Length(); break;
        case 2: partEnd[2] = FindNextMarker(*image_, partEnd[1] + 2); break;
        default: partEnd[part] = FindNextMarker(*image_, partEnd[part - 1] + 2); break;
    }
    AwaitSteps({kPartReplies[part].accepted, kPartReplies[part].refused});
    SendStartFrame(part);
    if (part == 1) {
        SetTimer(kPart1StartRetry, kStartWaitMs);
        WriteMessage(kUpgradingPart1);
        SetProgressRange(kProgress, 0, static_cast<int>(partEnd[1] - 2));
    } else if (part == 2) {
        SetTimer(kPart2StartRetry, kStartWaitMs);
        WriteMessage(kUpgradingPart2);
        SetProgressRange(kProgress, 0, static_cast<int>(partEnd[2] - partEnd[1] - 2));
    } else {
        // Parts 3 and 4 have no wait of their own at the start; without one a silent device
        // would hold the upgrade, and every page change, for ever.
        SetTimer(kBlockGiveUp, kBlockGiveUpMs);
    }
    currentPart = static_cast<std::uint8_t>(part);
    EnableItem(kUpgradeButton, false);
}

// --- frames -----------------------------------------------------------------------------------

// Every frame sent while the next block number is 240 carries the boundary mark, whatever
// its group: the device's own rule, kept as it is.
void CFirmwarePage::SendUpgradeFrame(CommandKey key, FrameBody body) {
    const bool boundary = blockNumber == static_cast<int>(kBlockBeforeBoundary);
    body.p6 = boundary ? kBoundaryMark : kFrameMark;
    if (boundary) body.p7 = kBoundaryNumber;
    Send(BuildFrame(key, body));
}

void CFirmwarePage::SendLastBlockFrame(CommandKey key, FrameBody body) {
    body.p3 = kLastBlockMark;
    body.p6 = kFrameMark;
    Send(BuildFrame(key, body));
}

void CFirmwarePage::SendDeviceTypeQuery() { SendUpgradeFrame(command::kDeviceType, {}); }

void CFirmwarePage::SendStartFrame(int part) {
    const auto& c = MarkerOfPart(part).startCommand;
    SendUpgradeFrame({c[0], c[1]}, {.p1 = c[2]});
}

// The answers to 80 and 10 read alike: the one taken first moves the prepare on, and a
// second copy finds the page waiting for another step.
void CFirmwarePage::SendPrepareFrame(std::uint8_t stage) {
    AwaitSteps({UpgradeReply::Part1Prepared});
    SendUpgradeFrame(command::kFirmwarePart1, {.p1 = stage});
}

// Part 3's blocks go with command byte 03, although it starts with 20 02 03. The page then
// waits for this block's acknowledgement (or, for the last, the part's end) or a refusal.
void CFirmwarePage::SendBlockCommand(int part, bool last) {
    const auto number = static_cast<std::uint8_t>(blockNumber);
    const auto p = static_cast<std::uint8_t>(part);
    const PartReplies& replies = kPartReplies[part];
    AwaitSteps({replies.stored, replies.refused, last ? replies.written : UpgradeReply::None});
    blockSent_ = blockNumber;
    if (last) SendLastBlockFrame({command::kFirmwareGroup, p}, {.p1 = kLastBlockCommand, .p5 = 1, .p7 = number});
    else SendUpgradeFrame({command::kFirmwareGroup, p}, {.p1 = kDataCommand, .p4 = 1, .p5 = 1, .p7 = number});
}

std::uint64_t CFirmwarePage::LastBlockOf(int part) const {
    switch (part) {
        case 1: return LastBlock(partEnd[1] - 2);
        case 2: return LastBlock(partEnd[2] - partEnd[1] - 2);
        default: return LastBlock(partEnd[3] - partEnd[2] - partEnd[1] - 2);
    }
}

// --- blocks -----------------------------------------------------------------------------------

// The offset counts from the byte behind the image's first marker. The bar ends where moving
// it once per byte, before the byte is counted, would leave it: nothing sees the positions in
// between, and the view paints once a block instead of up to 256 times.
void CFirmwarePage::PrepareBlock(int, std::uint64_t offset, bool counted) {
    std::uint8_t sum = 0;
    for (std::uint64_t j = 0; j < kBlockDataSize; ++j) {
        const std::uint8_t b = image_->At(2 + offset + j);
        dataBlock_[static_cast<std::size_t>(j) + 1] = b;
        sum = static_cast<std::uint8_t>(sum + b);
    }
    dataBlock_[0] = static_cast<std::uint8_t>(0 - sum);
    if (!counted) return;
    constexpr int kBlockBytes = static_cast<int>(kBlockDataSize);
    SetProgressPos(kProgress, progressPos + kBlockBytes - 1);
    progressPos += kBlockBytes;
}

void CFirmwarePage::SendDataBlock() {
    WriteSentLog(kSendData);
    WriteSentLog(kSeparator);
    Send(dataBlock_);
}

// After a stored block of part 1: the next block by index, announced with the block number
// the acknowledgement gave.
void CFirmwarePage::NextPart1Block() {
    const std::uint64_t last = LastBlockOf(1);
    if (static_cast<std::uint64_t>(blockIndex) > last) return AfterLastBlock();
    SendBlockCommand(1, static_cast<std::uint64_t>(blockIndex) == last);
    WriteSentLog(kSeparator);
    prepareStage = 0;
    PrepareBlock(1, static_cast<std::uint64_t>(blockIndex) * kBlockDataSize, true);
    SetTimer(kNextBlockTimer, kNextBlockDelayMs);
}

// A block acknowledged beyond the part's last: the device should have said the part was
// written instead. Rather than wait for ever, the upgrade gives up if that word does not come.
void CFirmwarePage::AfterLastBlock() { SetTimer(kBlockGiveUp, kBlockGiveUpMs); }

// --- timer steps ------------------------------------------------------------------------------

void CFirmwarePage::SendPrepare80WithSeparator() {
    SendPrepareFrame(kPrepare80);
    WriteSentLog(kSeparator);
}

void CFirmwarePage::SendPrepare10() { SendPrepareFrame(kPrepare10); }

void CFirmwarePage::ResendStartFrame() {
    SendStartFrame(currentPart);
    WriteSentLog(kSeparator);
}

void CFirmwarePage::ResendFirstBlock() {
    if (currentPart == 1 || currentPart == 2) {
        const int number = blockNumber;
        blockNumber = 0;
        SendBlockCommand(currentPart, false);
        blockNumber = number;
    }
    WriteSentLog(kSeparator);
    SendDataBlock();
}

// Part 1's last block is known by its index: past the first 64 KiB bank its number starts
// again at 0, and a repeat chosen by number would send it with the data command, which never
// ends the part.
void CFirmwarePage::ResendBlock() {
    WriteSentLog(kSeparator);
    const int block = currentPart == 1 ? blockIndex : blockNumber;
    if (currentPart == 1 || currentPart == 2)
        SendBlockCommand(currentPart, static_cast<std::uint64_t>(block) == LastBlockOf(currentPart));
    WriteSentLog(kSeparator);
    SendDataBlock();
}

void CFirmwarePage::QueryRebootingDevice() {
    AwaitSteps({UpgradeReply::RebootDone});
    SendDeviceTypeQuery();
    WriteSentLog(kSeparator);
}

// --- endings ----------------------------------------------------------------------------------

void CFirmwarePage::TimedOut(FailLine line) {
    AwaitSteps({});
    ArmNoticeClose(kNoticeMs);
    boxes_.ShowNotice(kTimeOut);
    EnableItem(kUpgradeButton, true);
    const bool part1 = currentPart == 1, part2 = currentPart == 2;
    switch (line) {
        case FailLine::WritePart1: WriteMessage(kWritePart1Failed); break;
        case FailLine::UpgradingPart2: WriteMessage(kUpgradingPart2Failed); break;
        case FailLine::ByPart:
            if (part1) WriteMessage(kUpgradingPart1Failed);
            if (part2) WriteMessage(kUpgradingPart2Failed);
            break;
        case FailLine::None: break;
    }
    upgradeRunning = 0;
    PostBusy(0);
}

void CFirmwarePage::Succeeded() {
    AwaitSteps({});
    WriteMessage(kUpgradeSucceeded);
    EnableItem(kUpgradeButton, true);
    SetProgressPos(kProgress, 0);
    blockIndex = 0;
    upgradeRunning = 0;
    PostBusy(0);
}

// A refusal ends the upgrade: the start is not sent again behind the operator's back.
void CFirmwarePage::Refused(int part) {
    AwaitSteps({});
    StopDeviceTimers();
    upgradeRunning = 0;
    if (part == 1) {
        ArmNoticeClose(kNoticeMs);
        boxes_.ShowNotice(kPart1RefusedNotice);
        WriteMessage(kWritePart1Failed);
    } else {
        if (ctx_.systemDialogs) ctx_.systemDialogs->ShowMessageBox(kPart2RefusedBox);
        WriteMessage(kWritePart2Failed);
    }
    EnableItem(kUpgradeButton, true);
    PostBusy(0);
}

// The device answers nothing else in standby. The upgrade ends without telling the main
// window; the button comes back, so the operator can start again once the device is awake.
void CFirmwarePage::EnterStandby() {
    AwaitSteps({});
    StopDeviceTimers();
    KillTimer(kNoticeCloseTimer);
    if (state_.noticeShown) boxes_.CloseNotice();
    ArmNoticeClose(kStandbyNoticeMs);
    boxes_.ShowNotice(kStandby);
    upgradeRunning = 0;
    EnableItem(kUpgradeButton, true);
}

// Every step's timer stops; the timer that closes a notice on screen is left to it.
void CFirmwarePage::StopDeviceTimers() {
    for (int id = 1; id <= kLastDeviceTimer; ++id)
        if (id != kNoticeCloseTimer) KillTimer(id);
}

}  // namespace mc
