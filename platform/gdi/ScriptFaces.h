// Inside the platform layer only: installed faces the toolkit would refuse for their own script. For the scripts it
// shapes with substitution rules (Syriac to Sinhala, Khmer, N'Ko), the toolkit takes a face only when the face has a
// substitution table for the script. A face of a script that needs no substitutions, which ships only its
// positioning table (Noto Sans Thaana, say), is then refused, and the script is drawn as boxes although the face is
// installed.
#pragma once

namespace platform::detail {

// Registers each such face again, for this process, with an empty substitution table that names its script. An empty
// table substitutes nothing, so the face shapes exactly as it would without one; it only lets the toolkit choose it.
// Only for the scripts that need no substitutions, and only where no installed face has substitutions for the script:
// a face of another script without its table (a subset, a damaged copy) stays refused, and a face that has the table
// is never passed over for a copy without it. Only the faces that have the script's letters are read. Once per
// process, after the application object exists.
void RegisterRefusedScriptFaces();

}  // namespace platform::detail
