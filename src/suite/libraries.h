// The initialisation and shut-down entries of the suite's libraries. Each records its call, with
// the objects it was given, in the lifecycle log.
#pragma once

namespace tavo::suite {

class ErrorClass;
class INIClass;

void RT55_INIT(ErrorClass* errors, INIClass* ini);
void FANU0_INIT(ErrorClass* errors, INIClass* ini);
void VOKA_INIT(ErrorClass* errors, INIClass* ini);
void FANU1_INIT(ErrorClass* errors, INIClass* ini);
void GERO_INIT(ErrorClass* errors, INIClass* ini);
void ZUL55_INIT(ErrorClass* errors, INIClass* ini);
void TUSBE_INIT(ErrorClass* errors, INIClass* ini);
void KOP_INIT(ErrorClass* errors, INIClass* ini);

void RT55_KILL();
void FANU0_KILL();
void VOKA_KILL();
void FANU1_KILL();
void GERO_KILL();
void ZUL55_KILL();
void TUSBE_KILL();
void KOP_KILL();

}  // namespace tavo::suite
