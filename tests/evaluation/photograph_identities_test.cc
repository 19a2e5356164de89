/*
 * The tests identify the photographs of a small landmark map as byte count plus CRC-32, keyed by
 * path relative to the data set folder. They then compare two such maps for the sentence that
 * names a changed photograph. The map one function returns is the type the other takes twice, as
 * the state then and now.
 */
#include "evaluation/photograph_identities.h"

#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace {

// CRC-32 of "123456789", the check value of the standard polynomial.
constexpr const char* checkHash = "crc32:cbf43926";

TEST(PhotographIdentities, GiveEachImageItsSizeAndTheCrcOfItsBytes) {
  TempFolder temp;
  temp.write("set/L/a.png", "123456789");
  temp.write("set/L/b.png", "");
  // Opening a named pipe for reading normally waits for a writer, and none ever comes here, so
  // identification must also return without hanging.
  ASSERT_EQ(::mkfifo(temp.file("set/L/pipe.png").c_str(), 0600), 0);
  const std::string set = temp.string() + "/set";
  const LandmarkMap imageFiles = {{"L", {set + "/L/a.png", set + "/L/b.png", set + "/L/pipe.png",
                                         set + "/L/missing.png"}}};
  const PhotographIdentities identities = identifyPhotographs(imageFiles, set);
  // An empty file still counts as read: its size 0 comes with a real CRC, which sets it apart from
  // the unreadable entries.
  const PhotographIdentities expected = {{"L/a.png", {9, checkHash}},
                                         {"L/b.png", {0, "crc32:00000000"}},
                                         {"L/pipe.png", {0, "unreadable"}},
                                         {"L/missing.png", {0, "unreadable"}}};
  EXPECT_EQ(identities, expected);
}

TEST(PhotographIdentities, TheFirstChangedPhotographIsNamedWithBothIdentities) {
  const PhotographIdentities then = {{"L/a.png", {9, checkHash}}, {"L/b.png", {4, "crc32:00000001"}}};
  PhotographIdentities now = then;
  EXPECT_EQ(changedPhotograph(then, now), "");
  now["L/b.png"] = {4, "crc32:00000002"};
  EXPECT_EQ(changedPhotograph(then, now),
            "the photograph L/b.png has changed since the session began (4 bytes, crc32:00000001 then, 4 bytes, "
            "crc32:00000002 now): its earlier answers would be mixed with answers on another picture");
}

}  // namespace
