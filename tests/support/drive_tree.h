// A host directory tree as the tests see a drive: every file with its bytes
// and every folder, by the path relative to the tree's root. Two trees are
// equal only when they hold the same files with the same bytes and the same
// folders: a stray file or an empty folder counts.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace test {

// Files by their relative path ("FILES/A.TXT"), folders with a trailing
// slash ("FILES/") and no bytes.
using Tree = std::map<std::string, std::string>;

// The tree below root; an empty tree when root does not exist.
Tree tree_of(const std::filesystem::path &root);

// Every entry of t put below root, folders included.
void write_tree(const std::filesystem::path &root, const Tree &t);

// The entries of inner below prefix ("d/"), with the folder prefix itself.
Tree under(const std::string &prefix, const Tree &inner);

// What got differs from want in, one line an entry: "stray X", "missing X",
// "X holds other bytes". Empty when the trees are equal.
std::vector<std::string> differences(const Tree &want, const Tree &got);

// The bytes of one host file; empty when it cannot be read.
std::string file_bytes(const std::filesystem::path &p);
void write_file(const std::filesystem::path &p, const std::string &bytes);

} // namespace test
