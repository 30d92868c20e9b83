#pragma once
// The temporary files of extended mode, in the current folder.

#include <array>
#include <string>

namespace paglon {

inline const std::string BodyFile = "P2$2VELK.TMP";
inline const std::string FrontMatterFile = "P2$3VELK.TMP";
inline const std::string AuthorListFile = "P2$4VELK.TMP";
inline const std::string ContentsEntriesFile = "P2$5VELK.TMP";
inline const std::string TableIndexFile = "P2$6VELK.TMP";
inline const std::string ContentsFile = "P2$7VELK.TMP";
inline const std::string TargetsFile = "PX$8VELK.TMP";
// The text after a start heading that never occurs a second time: it becomes front matter
// at the end instead of vanishing with the author's list.
inline const std::string UnclosedListFile = "P2$1VELK.TMP";

// Everything but the cross-reference targets, which must live from the first pass to the second.
inline const std::array<std::string, 7> PassFiles = {
    BodyFile, FrontMatterFile, AuthorListFile, ContentsEntriesFile, TableIndexFile, ContentsFile, UnclosedListFile
};

}
