#include "link/posix/termios_line.h"

#include <algorithm>
#include <iterator>

namespace mc {
namespace {

struct BaudRate {
    int baud;
    speed_t speed;
};

constexpr BaudRate kBaudRates[] = {
    {110, B110},     {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},
    {4800, B4800},   {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

const BaudRate* FindBaud(int baud) {
    auto it = std::find_if(std::begin(kBaudRates), std::end(kBaudRates),
                           [baud](const BaudRate& rate) { return rate.baud == baud; });
    return it != std::end(kBaudRates) ? it : nullptr;
}

}  // namespace

void MakeRawLine(termios& state) {
    cfmakeraw(&state);
    state.c_cflag |= CREAD | CLOCAL;
    state.c_cflag &= ~CRTSCTS;
    state.c_iflag &= ~(IXON | IXOFF | IXANY);
}

void ApplyLineSettings(const LineSettings& settings, termios& state) {
    if (const BaudRate* rate = settings.baud ? FindBaud(*settings.baud) : nullptr) {
        const speed_t speed = rate->speed;
        cfsetispeed(&state, speed);
        cfsetospeed(&state, speed);
    }
    if (settings.parity) {
        state.c_cflag &= ~(PARENB | PARODD);
        if (*settings.parity == 'E') state.c_cflag |= PARENB;
        if (*settings.parity == 'O') state.c_cflag |= PARENB | PARODD;
    }
    if (settings.dataBits) {
        state.c_cflag &= ~CSIZE;
        state.c_cflag |= *settings.dataBits == 7 ? CS7 : CS8;
    }
    if (settings.stopBits) {
        if (*settings.stopBits == 2) state.c_cflag |= CSTOPB;
        else state.c_cflag &= ~CSTOPB;
    }
}

int FrameBits(const termios& state) {
    int dataBits = 8;
    switch (state.c_cflag & CSIZE) {
        case CS5: dataBits = 5; break;
        case CS6: dataBits = 6; break;
        case CS7: dataBits = 7; break;
        default: break;
    }
    const int parityBits = (state.c_cflag & PARENB) != 0 ? 1 : 0;
    const int stopBits = (state.c_cflag & CSTOPB) != 0 ? 2 : 1;
    return 1 + dataBits + parityBits + stopBits;
}

}  // namespace mc
