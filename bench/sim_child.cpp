/*
 * Runs the simulator as a forked child whose output and errors go to one file, and learns that it
 * is ready by rereading that file. The destructor ends and reaps the process whose id Start kept.
 */
#include "sim_child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace mc::bench {

SimChild::~SimChild() {
    if (pid_ < 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 300 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Zero means still running after about 3 s. If the loop already reaped the child, this call
    // returns -1 instead, so no signal goes to an id that is no longer ours.
    if (::waitpid(pid_, &status, WNOHANG) == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
    }
}

bool SimChild::Start(const std::vector<std::string>& args, const std::string& outputFile) {
    outputFile_ = outputFile;
    const int out = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) return false;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(MATRIX_SIM_PATH)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(MATRIX_SIM_PATH, argv.data());
        ::_exit(127);
    }
    ::close(out);
    if (pid_ < 0) return false;
    for (int i = 0; i < 300; ++i) {
        if (Output().find("matrix-sim: ready\n") != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // pid_ stays set after a timeout, so the destructor still stops the child.
    return false;
}

std::string SimChild::Output() const {
    std::ifstream in(outputFile_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace mc::bench
