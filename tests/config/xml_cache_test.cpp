#include "config/xml_cache.h"

#include <gtest/gtest.h>

#include "tests/config/temp_folder.h"

namespace config {
namespace {

// A file system whose stamp never moves: what a second write within the
// timestamp resolution looks like.
FileStamp frozen;
std::optional<FileStamp> FrozenStamp(const std::filesystem::path&) {
  return frozen;
}

std::string Root(XmlCache& cache) {
  const auto* doc = cache.Current();
  return doc ? doc->document_element().name() : "";
}

TEST(XmlCacheTest, WriteWithinTheStampResolutionIsSeenFromTheBytes) {
  testing::TempFolder folder;
  const auto path = folder.Write("a.xml", "<One/>");
  frozen = FileStamp{1, 2, 6, StampClockNowNs(), StampClockNowNs()};
  XmlCache cache(path, FrozenStamp);
  EXPECT_EQ(Root(cache), "One");
  const auto generation = cache.Generation();
  folder.Write("a.xml", "<Two/>");
  EXPECT_EQ(Root(cache), "Two");
  EXPECT_NE(cache.Generation(), generation);
  // The same bytes again: the parsed document is kept.
  EXPECT_EQ(Root(cache), "Two");
  EXPECT_EQ(cache.Generation(), generation + 1);
}

TEST(XmlCacheTest, StampOlderThanTheResolutionIsTrusted) {
  testing::TempFolder folder;
  const auto path = folder.Write("a.xml", "<One/>");
  frozen = FileStamp{1, 2, 6, 0, 0};  // written in 1970
  XmlCache cache(path, FrozenStamp);
  EXPECT_EQ(Root(cache), "One");
  folder.Write("a.xml", "<Two/>");
  EXPECT_EQ(Root(cache), "One");  // no read: the stamp said nothing changed
  frozen.size = 7;
  EXPECT_EQ(Root(cache), "Two");
}

}  // namespace
}  // namespace config
