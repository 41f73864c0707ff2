// The floor for the whole-process figure: the scripted session's work and
// nothing more, compiled and linked as tamiro is. It reads kx.exe, finds the
// block and its end marker, lists the definitions with printf, inserts one
// at 5, and saves through a sibling: write it, fsync, rename it over kx.exe,
// fsync the folder.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr char signature[] = "Quorvelmandristakelbonn for MIX by Osk";
constexpr char end_marker[] = "End of Filename Definition List";
constexpr std::size_t count_offset = 79;
constexpr std::size_t first_slot_offset = 81;
constexpr std::size_t slot_size = 44;
constexpr std::size_t file_name_offset = 31;
constexpr int inserted_at = 5;

unsigned char image[1 << 20];  // the file is read to its end

int count_of(const unsigned char* block) { return block[count_offset] | block[count_offset + 1] << 8; }

char* slot(unsigned char* block, int number) {
  return reinterpret_cast<char*>(block + first_slot_offset + slot_size * static_cast<std::size_t>(number));
}

void list(unsigned char* block) {
  for (int number = 0; number < count_of(block); ++number) {
    const char* fields = slot(block, number);
    std::printf("%3d:\t%-*s :%-*s\n", number, 30, fields, 12, fields + file_name_offset);
  }
}

void insert(unsigned char* block) {
  int count = count_of(block);
  std::memmove(slot(block, inserted_at + 1), slot(block, inserted_at),
               slot_size * static_cast<std::size_t>(count - inserted_at));
  // Each text with its NUL; the bytes behind it keep their values, as tamiro leaves them.
  std::memcpy(slot(block, inserted_at), "NEW", 4);
  std::memcpy(slot(block, inserted_at) + file_name_offset, "NEW.TXT", 8);
  ++count;
  block[count_offset] = static_cast<unsigned char>(count & 0xFF);
  block[count_offset + 1] = static_cast<unsigned char>(count >> 8);
}

bool save(std::size_t size) {
  int file = ::open(".kx.exe.new", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (file < 0) return false;
  bool written = ::write(file, image, size) == static_cast<ssize_t>(size) && ::fsync(file) == 0;
  if (::close(file) != 0 || !written || ::rename(".kx.exe.new", "kx.exe") != 0) return false;
  int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return false;
  bool synced = ::fsync(folder) == 0;
  return ::close(folder) == 0 && synced;
}

}  // namespace

int main() {
  int file = ::open("kx.exe", O_RDONLY | O_CLOEXEC);
  if (file < 0) return 1;
  ssize_t size = 0;
  for (ssize_t got = 1; got > 0; size += got) {
    got = ::read(file, image + size, sizeof image - static_cast<std::size_t>(size));
    if (got < 0) return 1;
  }
  ::close(file);
  if (size <= 0) return 1;
  auto* block = static_cast<unsigned char*>(::memmem(image, static_cast<std::size_t>(size), signature, sizeof signature - 1));
  if (block == nullptr) return 1;
  std::size_t rest = static_cast<std::size_t>(image + size - block);
  if (::memmem(block, rest, end_marker, sizeof end_marker - 1) == nullptr) return 1;
  list(block);
  insert(block);
  return save(static_cast<std::size_t>(size)) && std::fflush(stdout) == 0 ? 0 : 1;
}
