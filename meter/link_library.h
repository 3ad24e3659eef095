#pragma once
// The four functions of the link library ARDVINTFC, as the meter layer calls
// them. The program binds them from the library file in its own folder, by full
// path and never through a search path, at the first call of any of them.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "link/device_handle.h"

namespace meter {

class LinkLibrary {
 public:
  virtual ~LinkLibrary() = default;
  virtual std::int32_t USB_GetDeviceCount() = 0;
  virtual std::int32_t USB_GetDeviceUniqueID(std::int32_t position) = 0;
  virtual ardv::Handle USB_OpenDevice(std::int32_t uniqueId) = 0;
  virtual ardv::Handle USB_OpenControlFile() = 0;
  // Devices left in their USB bootloader. A link that cannot list them has none.
  virtual std::int32_t USB_GetBootloaderCount() { return 0; }
  virtual std::int32_t USB_GetBootloaderUniqueID(std::int32_t /*position*/) { return -1; }
};

// The file name of the library on this platform ("libARDVINTFC.so" or
// "ARDVINTFC.dll").
const char* LinkLibraryFileName();

// ARDVINTFC loaded from `folder` at the first call. A missing library or entry
// point behaves like an absent driver (count 0, ids -1, opens -1) and is said
// once on `diagnostics`; a library without the bootloader listing lists none,
// without a word.
class LoadedLinkLibrary : public LinkLibrary {
 public:
  explicit LoadedLinkLibrary(std::string folder);
  LoadedLinkLibrary(std::string folder, std::ostream& diagnostics);
  ~LoadedLinkLibrary() override;
  LoadedLinkLibrary(const LoadedLinkLibrary&) = delete;
  LoadedLinkLibrary& operator=(const LoadedLinkLibrary&) = delete;

  std::int32_t USB_GetDeviceCount() override;
  std::int32_t USB_GetDeviceUniqueID(std::int32_t position) override;
  ardv::Handle USB_OpenDevice(std::int32_t uniqueId) override;
  ardv::Handle USB_OpenControlFile() override;
  std::int32_t USB_GetBootloaderCount() override;
  std::int32_t USB_GetBootloaderUniqueID(std::int32_t position) override;

 private:
  struct Binding;
  Binding& bound();

  std::string folder_;
  std::ostream& diagnostics_;
  std::unique_ptr<Binding> binding_;
};

}  // namespace meter
