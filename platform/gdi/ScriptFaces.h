// Inside the platform layer only: installed faces the toolkit would refuse for their own script. For the scripts it
// shapes with substitution rules (Syriac to Sinhala, Khmer, N'Ko), the toolkit takes a face only when the face has a
// substitution table for the script. A face that needs no substitutions and ships only its positioning table (Noto
// Sans Thaana, say) is then refused, and the script is drawn as boxes although the face is installed.
#pragma once

namespace platform::detail {

// Registers each such face again, for this process, with an empty substitution table that names the scripts its
// positioning table names. An empty table substitutes nothing, so the face shapes exactly as it would without one;
// it only lets the toolkit choose it. Once per process, after the application object exists.
void RegisterRefusedScriptFaces();

}  // namespace platform::detail
