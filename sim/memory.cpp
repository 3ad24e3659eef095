#include "sim/model.h"

namespace sim {

Memory Memory::withApplication() {
  Memory memory;
  // GOTO 0x0220 at the application's reset vector 0x0200: the bootloader
  // takes 0xEF at 0x0201 as the sign that an application is there.
  memory.flash[0x200] = 0x10;
  memory.flash[0x201] = 0xEF;
  memory.flash[0x202] = 0x01;
  memory.flash[0x203] = 0xF0;
  return memory;
}

}  // namespace sim
