// A keyset file or the clipboard's keyset as the configuration application
// reads it: the size cap, the property-list reader and the keyset shape
// check; what passes is built into a keyset and written back.

#include "app/model/KeysetFile.h"
#include "app/model/TesselLayer.h"
#include "app/model/TesselModelData.h"
#include "app/model/Tessel_Constant_Server.h"
#include "app/model/VNLArchiveReader.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vnl::app;
    static Tessel_Constant_Server layout;
    static TesselModelData model;
    const KeysetArchiveCheck check(
        {layout, layout.numLayers(), TesselLayer::kNumGroups, TesselLayer::kNumDisplayGroups});
    const KeysetFile::Contents contents =
        KeysetFile::parse({reinterpret_cast<const char*>(data), size}, check);
    if (!contents.keyset) {
        vnl::fuzz::require(!contents.problem.empty());
        return 0;
    }
    const std::unique_ptr<VNLKeyset> keyset =
        model.createKeysetFromArchive(VNLArchiveReader(*contents.keyset, "keyset file"));
    vnl::fuzz::require(keyset != nullptr);
    vnl::plist::Dict written;
    keyset->writeTo(written);
    return 0;
}
