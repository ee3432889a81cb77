// In builds with the fault hooks (platform/fault_injection.h), the suite database's files go
// through a VFS of the module's own, made the default at load: it hands every call to the VFS
// that was the default before, and lets the fault plan fail a write, a sync or a truncation as
// the disk would (EIO as an I/O error of that kind, ENOSPC as a full disk).
#ifdef TAVO_FAULT_HOOKS

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

#include "platform/fault_injection.h"

namespace tavo::store {
namespace {

using faults::FileOperation;

// SQLite allocates this struct and knows it only as a sqlite3_file pointer, so base must stay the
// first member for the casts in innerOf and planned to hold.
struct FaultFile {
  sqlite3_file base;
  const char* name;     // valid until xClose, as SQLite keeps it
  sqlite3_file* inner;  // the wrapped VFS's file, in the memory right after this struct
};

// registerFaultVfs stores the earlier default in pAppData. The forwarding functions pass that VFS
// as the first argument too, because it looks for its own data there and not in the wrapper.
sqlite3_vfs* innerVfs(sqlite3_vfs* vfs) {
  return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

sqlite3_file* innerOf(sqlite3_file* file) {
  return reinterpret_cast<FaultFile*>(file)->inner;
}

// SQLITE_OK, or the failure the plan asks for.
int planned(sqlite3_file* file, FileOperation operation, int ioError) {
  // SQLite opens temporary files with a null name, so they share one fixed name before the plan.
  const char* name = reinterpret_cast<FaultFile*>(file)->name;
  // 0 lets the operation through. ENOSPC gives SQLITE_FULL whatever the operation was; any other
  // error gives the caller's ioError, so EIO on a sync comes back as SQLITE_IOERR_FSYNC.
  int error = faults::injected(operation, name != nullptr ? name : "(temporal)");
  if (error == 0) return SQLITE_OK;
  return error == ENOSPC ? SQLITE_FULL : ioError;
}

// The wrapped file lives in the same allocation, so closing it frees no memory here; SQLite
// releases the whole block.
int faultClose(sqlite3_file* file) {
  sqlite3_file* inner = innerOf(file);
  return inner->pMethods != nullptr ? inner->pMethods->xClose(inner) : SQLITE_OK;
}

// Reads never consult the plan. The wrapped result goes back unchanged, including
// SQLITE_IOERR_SHORT_READ, which SQLite handles as a case of its own.
int faultRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  sqlite3_file* inner = innerOf(file);
  return inner->pMethods->xRead(inner, buffer, amount, offset);
}

// The plan is asked before the wrapped file is touched, so an injected failure leaves no partial
// write: the bytes on disk stay as they were.
int faultWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
  if (int rc = planned(file, FileOperation::kWrite, SQLITE_IOERR_WRITE); rc != SQLITE_OK) {
    return rc;
  }
  sqlite3_file* inner = innerOf(file);
  return inner->pMethods->xWrite(inner, buffer, amount, offset);
}

int faultTruncate(sqlite3_file* file, sqlite3_int64 size) {
  if (int rc = planned(file, FileOperation::kTruncate, SQLITE_IOERR_TRUNCATE); rc != SQLITE_OK) {
    return rc;
  }
  sqlite3_file* inner = innerOf(file);
  return inner->pMethods->xTruncate(inner, size);
}

// On an injected failure the wrapped sync does not run, though earlier writes have already reached
// the wrapped file.
int faultSync(sqlite3_file* file, int flags) {
  if (int rc = planned(file, FileOperation::kSync, SQLITE_IOERR_FSYNC); rc != SQLITE_OK) {
    return rc;
  }
  sqlite3_file* inner = innerOf(file);
  return inner->pMethods->xSync(inner, flags);
}

int faultFileSize(sqlite3_file* file, sqlite3_int64* size) {
  sqlite3_file* inner = innerOf(file);
  return inner->pMethods->xFileSize(inner, size);
}

// The lock calls go straight through, so locking between connections and processes works as it
// does without the wrapper.
int faultLock(sqlite3_file* file, int level) {
  sqlite3_file* inner = innerOf(file);
  return inner->pMethods->xLock(inner, level);
}

int faultUnlock(sqlite3_file* file, int level) {
  sqlite3_file* inner = innerOf(file);
  return inner->pMethods->xUnlock(inner, level);
}

int faultCheckReservedLock(sqlite3_file* file, int* reserved) {
  sqlite3_file* inner = innerOf(file);
  return inner->pMethods->xCheckReservedLock(inner, reserved);
}

// Operations the wrapped file does not know come back as SQLITE_NOTFOUND from it, the answer
// SQLite expects for them.
int faultFileControl(sqlite3_file* file, int op, void* argument) {
  sqlite3_file* inner = innerOf(file);
  return inner->pMethods->xFileControl(inner, op, argument);
}

int faultSectorSize(sqlite3_file* file) {
  sqlite3_file* inner = innerOf(file);
  return inner->pMethods->xSectorSize(inner);
}

// SQLite chooses some of its journaling steps by these flags, so they must be the real device's
// for the faults to strike the usual sequence of writes and syncs.
int faultDeviceCharacteristics(sqlite3_file* file) {
  sqlite3_file* inner = innerOf(file);
  return inner->pMethods->xDeviceCharacteristics(inner);
}

// The WAL's index lives in this shared memory. SQLite changes it directly through the pointer, so
// those changes do not pass through faultWrite.
int faultShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** memory) {
  sqlite3_file* inner = innerOf(file);
  return inner->pMethods->xShmMap(inner, region, size, extend, memory);
}

int faultShmLock(sqlite3_file* file, int offset, int count, int flags) {
  sqlite3_file* inner = innerOf(file);
  return inner->pMethods->xShmLock(inner, offset, count, flags);
}

void faultShmBarrier(sqlite3_file* file) {
  sqlite3_file* inner = innerOf(file);
  inner->pMethods->xShmBarrier(inner);
}

int faultShmUnmap(sqlite3_file* file, int deleteFlag) {
  sqlite3_file* inner = innerOf(file);
  return inner->pMethods->xShmUnmap(inner, deleteFlag);
}

// Called because kFaultMethods declares version 3; the wrapped file's methods must therefore be of
// version 3 as well. A null pointer with SQLITE_OK tells SQLite to fall back on xRead.
int faultFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** pointer) {
  sqlite3_file* inner = innerOf(file);
  return inner->pMethods->xFetch(inner, offset, amount, pointer);
}

int faultUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* pointer) {
  sqlite3_file* inner = innerOf(file);
  return inner->pMethods->xUnfetch(inner, offset, pointer);
}

// Version 3, as the default VFS's files are: shared memory for the WAL, and memory-mapped reads.
const sqlite3_io_methods kFaultMethods = {
    3,
    faultClose,
    faultRead,
    faultWrite,
    faultTruncate,
    faultSync,
    faultFileSize,
    faultLock,
    faultUnlock,
    faultCheckReservedLock,
    faultFileControl,
    faultSectorSize,
    faultDeviceCharacteristics,
    faultShmMap,
    faultShmLock,
    faultShmBarrier,
    faultShmUnmap,
    faultFetch,
    faultUnfetch,
};

// Builds the wrapper in the block SQLite allocated and opens the wrapped file behind it. SQLite
// sees kFaultMethods, while the wrapped methods stay reachable through inner.
int faultOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  auto* wrapper = reinterpret_cast<FaultFile*>(file);
  wrapper->name = name;
  // One FaultFile past the start: with 8-byte pointers the struct takes 24 bytes, so the wrapped
  // file begins at byte 24, still aligned for pointers.
  wrapper->inner = reinterpret_cast<sqlite3_file*>(wrapper + 1);
  // Cleared first, so that a wrapped open that fails without setting it does not leave leftover
  // memory to be taken for methods.
  wrapper->inner->pMethods = nullptr;
  int rc = innerVfs(vfs)->xOpen(innerVfs(vfs), name, wrapper->inner, flags, outFlags);
  // Without methods SQLite never calls xClose, as it must not when the open failed.
  file->pMethods = wrapper->inner->pMethods != nullptr ? &kFaultMethods : nullptr;
  return rc;
}

// Deletions are not in the plan; only writes, truncations and syncs can be made to fail.
int faultDelete(sqlite3_vfs* vfs, const char* name, int syncFolder) {
  return innerVfs(vfs)->xDelete(innerVfs(vfs), name, syncFolder);
}

int faultAccess(sqlite3_vfs* vfs, const char* name, int flags, int* result) {
  return innerVfs(vfs)->xAccess(innerVfs(vfs), name, flags, result);
}

int faultFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
  return innerVfs(vfs)->xFullPathname(innerVfs(vfs), name, size, out);
}

void* faultDlOpen(sqlite3_vfs* vfs, const char* name) {
  return innerVfs(vfs)->xDlOpen(innerVfs(vfs), name);
}

void faultDlError(sqlite3_vfs* vfs, int size, char* message) {
  innerVfs(vfs)->xDlError(innerVfs(vfs), size, message);
}

void (*faultDlSym(sqlite3_vfs* vfs, void* library, const char* symbol))(void) {
  return innerVfs(vfs)->xDlSym(innerVfs(vfs), library, symbol);
}

void faultDlClose(sqlite3_vfs* vfs, void* library) {
  innerVfs(vfs)->xDlClose(innerVfs(vfs), library);
}

int faultRandomness(sqlite3_vfs* vfs, int size, char* out) {
  return innerVfs(vfs)->xRandomness(innerVfs(vfs), size, out);
}

int faultSleep(sqlite3_vfs* vfs, int microseconds) {
  return innerVfs(vfs)->xSleep(innerVfs(vfs), microseconds);
}

int faultCurrentTime(sqlite3_vfs* vfs, double* now) {
  return innerVfs(vfs)->xCurrentTime(innerVfs(vfs), now);
}

int faultGetLastError(sqlite3_vfs* vfs, int size, char* message) {
  return innerVfs(vfs)->xGetLastError(innerVfs(vfs), size, message);
}

// SQLite calls this member only on a VFS of version 2 or later, which is why registration demands
// that version of the wrapped one.
int faultCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now) {
  return innerVfs(vfs)->xCurrentTimeInt64(innerVfs(vfs), now);
}

// Finds the current default before registering, so that the wrapper points at it and not at
// itself. On false the earlier default stays in place and no file call reaches the plan.
bool registerFaultVfs() {
  // Static because SQLite keeps the pointer and links the struct into its list instead of copying
  // it.
  static sqlite3_vfs vfs;
  sqlite3_vfs* inner = sqlite3_vfs_find(nullptr);
  if (inner == nullptr || inner->iVersion < 2) return false;
  std::memset(&vfs, 0, sizeof vfs);
  vfs.iVersion = 2;
  // SQLite allocates this many bytes for each file, so both structs must fit: if the wrapped VFS
  // asks for 120, this one asks for 24 + 120 = 144.
  vfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + inner->szOsFile;
  vfs.mxPathname = inner->mxPathname;
  vfs.zName = "tavo-faults";
  vfs.pAppData = inner;
  vfs.xOpen = faultOpen;
  vfs.xDelete = faultDelete;
  vfs.xAccess = faultAccess;
  vfs.xFullPathname = faultFullPathname;
  vfs.xDlOpen = faultDlOpen;
  vfs.xDlError = faultDlError;
  vfs.xDlSym = faultDlSym;
  vfs.xDlClose = faultDlClose;
  vfs.xRandomness = faultRandomness;
  vfs.xSleep = faultSleep;
  vfs.xCurrentTime = faultCurrentTime;
  vfs.xGetLastError = faultGetLastError;
  vfs.xCurrentTimeInt64 = faultCurrentTimeInt64;
  // The 1 makes it the default, so connections opened without naming a VFS go through it.
  return sqlite3_vfs_register(&vfs, 1) == SQLITE_OK;
}

// Its initializer does the registration while the module loads; a connection opened earlier keeps
// the VFS it started with.
[[maybe_unused]] const bool registered = registerFaultVfs();

}  // namespace
}  // namespace tavo::store

#endif
