// A tiny scripted program for the harness's own tests: one command per input line.
//   say T | err T | write NAME T | cat NAME | pwd | self | env NAME | hang | exit N
// At end of input it prints "eof" and exits 0.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    const std::size_t sp = line.find(' ');
    const std::string cmd = line.substr(0, sp);
    const std::string arg = sp == std::string::npos ? "" : line.substr(sp + 1);
    if (cmd == "say") {
      std::cout << arg << std::endl;
    } else if (cmd == "err") {
      std::cerr << arg << std::endl;
    } else if (cmd == "write") {
      const std::size_t s2 = arg.find(' ');
      std::ofstream(arg.substr(0, s2)) << arg.substr(s2 + 1) << '\n';
    } else if (cmd == "cat") {
      std::cout << std::ifstream(arg).rdbuf() << std::flush;
    } else if (cmd == "pwd") {
      std::cout << std::filesystem::current_path().string() << std::endl;
    } else if (cmd == "self") {
      std::cout << std::filesystem::read_symlink("/proc/self/exe").parent_path().string()
                << std::endl;
    } else if (cmd == "env") {
      const char* v = std::getenv(arg.c_str());
      std::cout << (v ? v : "(unset)") << std::endl;
    } else if (cmd == "hang") {
      for (;;) pause();
    } else if (cmd == "exit") {
      return std::atoi(arg.c_str());
    }
  }
  std::cout << "eof" << std::endl;
  return 0;
}
