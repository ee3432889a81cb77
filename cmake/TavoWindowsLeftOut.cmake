# The tests left out of the Windows build, each for its reason; TAVO_WINDOWS_TEST_FILTER is the
# GoogleTest filter that leaves them out.
set(tavo_windows_left_out
    # A limit on a file's size, a copy of the running process, a killed copy: Windows has none.
    TextFileTest.AProcessThatDiesBeforeCloseLeavesTheOldFileWhole
    TextFileTest.AWriteThatFailsLeavesTheOldFileWhole
    AtomicFileTest.FailsWithoutTouchingTheOldFile
    SettingsTest.AFailedWriteNamesItsFileAndLeavesTheOldFile
    FileTest.AProcessKilledInTheMiddleOfAStreamLeavesTheTableAsItWas
    FileTest.AReaderThatStoppedEarlyStillSeesWhatOthersWrite
    # Modes, owners, symbolic links and named pipes of POSIX file systems.
    AtomicFileTest.CreatesAndReplacesWholeFiles
    AtomicFileTest.AWriteThroughALinkReachesItsFileAndKeepsTheLink
    AtomicFileTest.RefusesWhatIsNoPlainFileAndReadOnlyFilesEvenForRoot
    IniFileTest.AReadOnlyFolderRefusesTheWrite
    SettingsTest.LinkedFilesAreWrittenThroughAndReadOnlyOnesLeftAlone
    DatabaseTest.APlaceItMayNotWriteIsRefusedUntouchedWithoutJournals
    # The drive table's Z: for "/" and the suite's own short names, where the system's serve.
    SuitePathTest.*
    SettingsTest.DefaultsLongerThanTheirFieldTakeTheShortFormOfTheCompanyFolder
    HostilePaths.*
    DataFileTools.ALetterTheCodePageLacksNeverWidensADeletion
    DataFileToolsBatch.FilesUnderAFolderWithABlankAreConvertedByItsShortName)
list(JOIN tavo_windows_left_out ":" tavo_windows_joined)
set(TAVO_WINDOWS_TEST_FILTER "-${tavo_windows_joined}")
