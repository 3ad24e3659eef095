#pragma once
// An XML file parsed once and kept while the file on disk stays the same, so
// that a caller asking at every meter command pays for a stat, not a parse,
// and still sees what the file holds at that moment.
//
// The file counts as unchanged when its stamp (device, inode, size, write and
// status-change times) is the one it had when it was read. A stamp can miss
// a second write that lands within the file system's timestamp resolution of
// the read (a coarse clock tick, two seconds on FAT), so while the file's
// times are that close to the read, its bytes are read and compared as well.
//
// Used from one thread at a time.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <pugixml.hpp>

#include "config/file_stamp.h"

namespace config {

class XmlCache {
 public:
  // Tests hand a stamp of their own in place of the file system's.
  using Stamper = std::optional<FileStamp> (*)(const std::filesystem::path&);
  explicit XmlCache(std::filesystem::path path, Stamper stamper = StampOf)
      : path_(std::move(path)), stamper_(stamper) {}

  const std::filesystem::path& Path() const { return path_; }

  // The document as the file holds it now (comments, declaration and DOCTYPE
  // kept); nullptr when the file is missing or not well-formed. Valid until
  // the next call. A caller that changes it must Save or Forget.
  pugi::xml_document* Current();

  // Writes `doc` to the file atomically (see atomic_file.h) and keeps what was
  // written as the cached state. On failure the cache is dropped, so that a
  // document changed in memory never stands in for the file.
  bool Save(const pugi::xml_document& doc, const std::function<bool()>& beforeRename = {});

  // Drops the cached document; the next call reads the file.
  void Forget();

  // Moves whenever the document that Current gives is another one, so that
  // what a caller worked out from it can be kept until then.
  std::uint64_t Generation() const { return generation_; }

 private:
  bool MayHaveChanged(const FileStamp& stamp) const;
  void Take(const FileStamp& stamp, std::string bytes);

  std::filesystem::path path_;
  Stamper stamper_;
  bool cached_ = false;
  bool wellFormed_ = false;
  FileStamp stamp_;
  std::int64_t readAtNs_ = 0;
  std::uint64_t generation_ = 0;
  std::string bytes_;
  pugi::xml_document doc_;
};

}  // namespace config
