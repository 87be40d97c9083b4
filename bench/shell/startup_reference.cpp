// The start-up reference: an empty program linked with the game's libraries, answering the
// driver's first step and quit, so the start-up benchmark can show what the loader alone costs.
#include <iostream>
#include <string>

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::cout << "{\"ok\":true}" << std::endl;
    if (line.find("\"quit\"") != std::string::npos) break;
  }
  return 0;
}
