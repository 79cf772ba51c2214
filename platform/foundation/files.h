#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace foundation::files {

// The app's sandbox: its home folder, from APP_SANDBOX, or setSandboxRoot() (a temporary folder
// per test). Without either, "velqo-sandbox" in the system's temporary folder.
std::string sandboxRoot();
// An empty path goes back to APP_SANDBOX (or the default).
void setSandboxRoot(std::string path);

// The sandbox folders "Documents", "Library/Caches" and "tmp", made when missing.
std::string documentsDir();
std::string cachesDir();
std::string tmpDir();
// "Library" under the sandbox, made when missing (preferences, the secure store).
std::string libraryDir();

bool exists(std::string_view path);
// Makes the folder and its missing parents; true when it exists afterwards.
bool createDirectories(std::string_view path);
// Copies a file or a folder tree; fails when the destination exists already.
bool copy(std::string_view from, std::string_view to);
// Removes a file or a folder tree; false when there was nothing to remove or it failed.
bool remove(std::string_view path);
// The byte size of a file; 0 when it is missing.
std::uint64_t size(std::string_view path);
// A file's bytes; nothing when it cannot be read.
std::optional<std::string> read(std::string_view path);
// How far a write must reach before it counts as done.
enum class Durability {
  onDisk,     // Flushed to the disk before the rename: survives a power cut.
  inKernel,   // Handed to the kernel only: survives the app, not always a power cut. For
              // files written often whose last change may be lost, such as preferences.
};
// Writes the file whole or not at all: a new file in the same folder, then renamed over the
// old one. Readers see the old or the new bytes, never a mix.
bool writeAtomic(std::string_view path, std::string_view bytes, unsigned permissions = 0644,
                 Durability durability = Durability::onDisk);

// The path of a "file:" URL ("file:///a/b", "file://localhost/a/b", "file:///private/a/b",
// as the app builds them from a path), percent escapes decoded; "" for anything else.
std::string pathFromFileURL(std::string_view url);

}  // namespace foundation::files
