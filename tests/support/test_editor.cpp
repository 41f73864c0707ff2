// An editor of the tests' own for tamiro.exe --edit under Wine, where no
// Notepad can be driven: it replaces every TARO in the file with JIRO, and
// fails with status 3 when asked to by --fail. With --tell it writes the
// path of the file it edited to edited-path.txt in the current folder, so
// that a test may look at that folder afterwards. A copy under
// another name (a notepad.exe planted beside kx.exe) also leaves a marker
// in the current folder, so that a test sees that it ran.
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
  std::string self = argc > 0 ? argv[0] : "";
  if (self.find("test_editor") == std::string::npos) std::ofstream("planted-program-ran.txt") << self << "\n";
  if (argc < 2) return 2;
  std::string file = argv[argc - 1];
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  in.close();
  std::string edited = text.str();
  for (std::size_t at; (at = edited.find("TARO")) != std::string::npos;) edited.replace(at, 4, "JIRO");
  std::ofstream(file, std::ios::binary) << edited;
  bool fail = false;
  for (int at = 1; at < argc - 1; ++at) {
    std::string flag = argv[at];
    if (flag == "--fail") fail = true;
    if (flag == "--tell") std::ofstream("edited-path.txt", std::ios::binary) << file;
  }
  return fail ? 3 : 0;
}
