#include "Chordwell/ObservableObject.h"
