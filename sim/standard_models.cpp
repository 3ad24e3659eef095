/*
 * Builds the factory that makes a model whenever a device starts a mode: the product type picks
 * the firmware model, while all devices get the same kind of bootloader model.
 */
#include "sim/standard_models.h"

#include "sim/boot_model.h"
#include "sim/dorvane_model.h"
#include "sim/version_model.h"

namespace sim {

ModelFactory standardModels() {
  ModelFactory factory;
  factory.firmware = [](DeviceContext& device) -> std::unique_ptr<Model> {
    if (device.spec.productType == kDorvaneProductType) return std::make_unique<DorvaneModel>(device);
    return std::make_unique<VersionModel>(device.spec);
  };
  factory.bootloader = [](DeviceContext& device) -> std::unique_ptr<Model> {
    return std::make_unique<BootloaderModel>(device);
  };
  return factory;
}

}  // namespace sim
