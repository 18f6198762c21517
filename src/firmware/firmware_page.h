#pragma once
// The FW Upgrade page (template 143): the firmware file, the upgrade that writes it into the
// device part by part in acknowledged 257-byte blocks, the Messages box it reports in, and
// a status line with the device's type, size and version. The upgrade is a state machine
// driven by replies and by one-shot use of the page's timers (upgrade_timers.h).

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>

#include "app/device_page.h"
#include "app/skin_button.h"
#include "firmware/firmware_image.h"
#include "firmware/upgrade_replies.h"

namespace mc {

class CFirmwarePage : public DevicePage {
public:
    static constexpr std::size_t kDataBlockSize = 257;
    using DataBlock = std::array<std::uint8_t, kDataBlockSize>;

    explicit CFirmwarePage(AppContext& ctx);
    ~CFirmwarePage() override;

    // --- what the main window needs ---------------------------------------------------------
    const DialogTemplate& PageTemplate() const override;
    // Every page change; the shown page's flags follow in PrepareShow.
    void PageChangeStarted() override { deviceInfoMode = 1; }
    void PrepareShow() override {
        upgradeRequested = 0;
        queryReady = 0;
    }
    // Run 150 ms after the page was shown.
    void ResumeLink() override { ActivatePage(); }
    bool BlocksPageChange() const override { return upgradeRunning != 0; }

    // --- operations ---------------------------------------------------------------------------
    void OpenFirmwareFile();  // the open button
    void StartUpgrade();      // "Upgrade"
    // Takes over the link and asks the device for its type, size and version.
    void ActivatePage();

    // --- state, for the view and tests ------------------------------------------------------
    std::uint8_t currentPart = 0;
    std::array<std::uint64_t, 5> partEnd{};  // [1..4]
    int blockNumber = 0;
    int blockIndex = 0;
    int prepareStage = 0;
    int progressPos = 0;
    int upgradeRunning = 0;
    int deviceInfoMode = 0;
    int upgradeRequested = 0;
    int queryReady = 0;

    const firmware::FirmwareImage& Image() const { return *image_; }
    // Why the upgrade could not carry the last file chosen whole, or nothing.
    const std::string& FileRefusal() const { return refusal_; }
    const DataBlock& Block() const { return dataBlock_; }
    // "Device: NAME SIZE", the gap and "Version: X.Y", from the link's latest replies.
    std::string DeviceDescription(bool tcp) const { return (tcp ? tcpIdentity_ : serialIdentity_).Description(); }

protected:
    void OnCreate() override;
    void OnCommand(int controlId, int code) override;
    void OnTimer(int timerId) override;
    bool TakesTcpReplies() const override;

private:
    struct TimerRow;
    enum class FailLine { None, WritePart1, UpgradingPart2, ByPart };

    // What the device last said of itself on one link; the status line is made from it
    // afresh each time, so a repeated or late reply never adds to it.
    struct DeviceIdentity {
        std::string type;
        std::string size;
        std::string version;
        std::string Description() const;
    };

    // The steps the page waits for now; a reply of any other step, or of a block other than
    // the one sent, is no answer (the standby report excepted).
    void AwaitSteps(std::initializer_list<firmware::UpgradeReply> steps);
    bool IsAwaitedStep(firmware::UpgradeReply step, const Reply& reply) const;
    bool AcknowledgesBlockSent(const FrameBody& body) const;

    // upgrade.cpp: the frames, the blocks, the parts
    // The part behind marker (first, second); `previousPart` is the one that just ran, 0 at
    // the start.
    void StartPart(std::uint8_t first, std::uint8_t second, int previousPart);
    // `body` with p6 and p7 the block mark and number (the boundary's own at the boundary).
    void SendUpgradeFrame(CommandKey key, FrameBody body);
    // `body` with the last-block mark in p3 and the block mark in p6.
    void SendLastBlockFrame(CommandKey key, FrameBody body);
    void PrepareBlock(int part, std::uint64_t offset, bool counted);
    void SendDataBlock();
    void SendDeviceTypeQuery();
    void SendStartFrame(int part);
    void SendPrepareFrame(std::uint8_t stage);
    // The data command, or the last-block command when `last`, of `part` with blockNumber.
    void SendBlockCommand(int part, bool last);
    std::uint64_t LastBlockOf(int part) const;
    void NextPart1Block();
    void AfterLastBlock();

    // upgrade.cpp: timer steps
    void SendPrepare80WithSeparator();
    void SendPrepare10();
    void ResendStartFrame();
    void ResendFirstBlock();
    void ResendBlock();
    void QueryRebootingDevice();

    // upgrade.cpp: endings
    void FailUpgrade();
    void TimedOut(FailLine line);
    void Succeeded();
    void Refused(int part);
    void EnterStandby();
    void StopDeviceTimers();

    // reply_decoder.cpp
    void OnReply(const Reply& reply) override;
    void OnDeviceType(const Reply& reply);
    void OnMatrixSize(const Reply& reply);
    void OnVersion(const Reply& reply);
    void OnIdentification(const Reply& reply);
    void OnRebootDone(const Reply& reply);
    void OnPart1StartAccepted(const Reply& reply);
    void OnPart1Refused(const Reply& reply);
    void OnPart1Prepared(const Reply& reply);
    void OnPart1BlockStored(const Reply& reply);
    void OnPart1Written(const Reply& reply);
    void OnPart2StartAccepted(const Reply& reply);
    void OnPart2Refused(const Reply& reply);
    void OnPart2BlockStored(const Reply& reply);
    void OnPart2Written(const Reply& reply);
    void OnPart3StartAccepted(const Reply& reply);
    void OnPart3BlockStored(const Reply& reply);
    void OnStandby(const Reply& reply);

    void WriteMessage(const char* line);
    void WriteSentLog(const char* text);
    DeviceIdentity& Identity(Path path) { return path == Path::Tcp ? tcpIdentity_ : serialIdentity_; }

    std::unique_ptr<firmware::FirmwareImage> image_;
    DataBlock dataBlock_{};
    std::bitset<firmware::kUpgradeReplyKinds> awaitedSteps_;
    int blockSent_ = 0;  // the block number of the last block command
    DeviceIdentity serialIdentity_;
    DeviceIdentity tcpIdentity_;
    std::string refusal_;
    CSkinButton openButton_;
};

}  // namespace mc
