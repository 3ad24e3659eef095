#include "config/xml_cache.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "config/atomic_file.h"
#include "config/xml_file.h"

namespace config {
namespace {

// Wider than any file system's timestamp resolution (FAT keeps two seconds).
constexpr std::int64_t kStampResolutionNs = 2'000'000'000;

bool ReadBytes(const std::filesystem::path& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

pugi::xml_document* XmlCache::Current() {
  const auto stamp = stamper_(path_);
  if (!stamp) {
    Forget();
    return nullptr;
  }
  if (!cached_ || MayHaveChanged(*stamp)) {
    // Taken before the read: a write after it must not pass for read.
    const auto readAt = StampClockNowNs();
    std::string bytes;
    if (!ReadBytes(path_, bytes)) {
      Forget();
      return nullptr;
    }
    if (!cached_ || bytes != bytes_) Take(*stamp, std::move(bytes));
    stamp_ = *stamp;
    readAtNs_ = readAt;
  }
  return wellFormed_ ? &doc_ : nullptr;
}

bool XmlCache::MayHaveChanged(const FileStamp& stamp) const {
  if (stamp != stamp_) return true;
  // A write within the resolution of the last read would leave the same stamp.
  return std::max(stamp.modifiedNs, stamp.changedNs) + kStampResolutionNs >= readAtNs_;
}

void XmlCache::Take(const FileStamp& stamp, std::string bytes) {
  bytes_ = std::move(bytes);
  stamp_ = stamp;
  const auto parsed = doc_.load_buffer(bytes_.data(), bytes_.size(), pugi::parse_full);
  wellFormed_ = parsed && doc_.document_element();
  cached_ = true;
  ++generation_;
}

bool XmlCache::Save(const pugi::xml_document& doc, const std::function<bool()>& beforeRename) {
  std::string bytes;
  const auto readAt = StampClockNowNs();
  if (!XmlText(doc, bytes) || !WriteFileAtomically(path_, bytes, beforeRename)) {
    Forget();
    return false;
  }
  const auto stamp = stamper_(path_);
  if (!stamp) {
    Forget();
    return false;
  }
  // What a fresh read of the file gives, not the document as it was changed:
  // the two differ in the blanks that a save adds and a parse drops.
  Take(*stamp, std::move(bytes));
  readAtNs_ = readAt;
  return true;
}

void XmlCache::Forget() {
  if (!cached_) return;
  cached_ = false;
  wellFormed_ = false;
  bytes_.clear();
  doc_.reset();
  ++generation_;
}

}  // namespace config
