/*
 * Builds the content of each shipped keyboard model from constant tables, without reading a file.
 * The generation number drives the work: it picks the name and the colour, and holds() compares it
 * with the generation of a category row to decide which voices, conversions and flags the model
 * gets. Generations add up, so a later model keeps what the earlier ones have. shippedModel()
 * gathers these parts and takes the picture from modelPicture(), which paints rectangles on a
 * Canvas and exports its bytes. The category and voice tables must be filled before the first
 * call.
 */
#include "song/ShippedModels.h"

#include "song/NameTables.h"
#include "song/VoiceTables.h"

#include <algorithm>
#include <array>
#include <set>
#include <tuple>
#include <vector>

namespace {

// Indexed by generation, like ModelNames and ModelColours, so the three must keep the same order.
constexpr std::array<const char*, ShippedModelCount> FileNames{
    "Zentro1.exm", "Zentro2.exm", "Zentro3.exm", "Zentro4.exm", "Zentro5.exm", "Lumare.exm",
    "LumareSendo.exm"};

// The index is the program number counted from 0, so Gunshot is 127. A dropped name would still
// compile: the names after it would move down by one and the last element would be a null pointer.
constexpr std::array<const char*, 128> GeneralMidiNames{
    "Acoustic Grand Piano", "Bright Acoustic Piano", "Electric Grand Piano", "Honky-tonk Piano",
    "Electric Piano 1", "Electric Piano 2", "Harpsichord", "Clavi",
    "Celesta", "Glockenspiel", "Music Box", "Vibraphone",
    "Marimba", "Xylophone", "Tubular Bells", "Dulcimer",
    "Drawbar Organ", "Percussive Organ", "Rock Organ", "Church Organ",
    "Reed Organ", "Accordion", "Harmonica", "Tango Accordion",
    "Acoustic Guitar (nylon)", "Acoustic Guitar (steel)", "Electric Guitar (jazz)", "Electric Guitar (clean)",
    "Electric Guitar (muted)", "Overdriven Guitar", "Distortion Guitar", "Guitar Harmonics",
    "Acoustic Bass", "Electric Bass (finger)", "Electric Bass (pick)", "Fretless Bass",
    "Slap Bass 1", "Slap Bass 2", "Synth Bass 1", "Synth Bass 2",
    "Violin", "Viola", "Cello", "Contrabass",
    "Tremolo Strings", "Pizzicato Strings", "Orchestral Harp", "Timpani",
    "String Ensemble 1", "String Ensemble 2", "Synth Strings 1", "Synth Strings 2",
    "Choir Aahs", "Voice Oohs", "Synth Voice", "Orchestra Hit",
    "Trumpet", "Trombone", "Tuba", "Muted Trumpet",
    "French Horn", "Brass Section", "Synth Brass 1", "Synth Brass 2",
    "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax",
    "Oboe", "English Horn", "Bassoon", "Clarinet",
    "Piccolo", "Flute", "Recorder", "Pan Flute",
    "Blown Bottle", "Shakuhachi", "Whistle", "Ocarina",
    "Lead 1 (square)", "Lead 2 (sawtooth)", "Lead 3 (calliope)", "Lead 4 (chiff)",
    "Lead 5 (charang)", "Lead 6 (voice)", "Lead 7 (fifths)", "Lead 8 (bass + lead)",
    "Pad 1 (new age)", "Pad 2 (warm)", "Pad 3 (polysynth)", "Pad 4 (choir)",
    "Pad 5 (bowed)", "Pad 6 (metallic)", "Pad 7 (halo)", "Pad 8 (sweep)",
    "FX 1 (rain)", "FX 2 (soundtrack)", "FX 3 (crystal)", "FX 4 (atmosphere)",
    "FX 5 (brightness)", "FX 6 (goblins)", "FX 7 (echoes)", "FX 8 (sci-fi)",
    "Sitar", "Banjo", "Shamisen", "Koto",
    "Kalimba", "Bagpipe", "Fiddle", "Shanai",
    "Tinkle Bell", "Agogo", "Steel Drums", "Woodblock",
    "Taiko Drum", "Melodic Tom", "Synth Drum", "Reverse Cymbal",
    "Guitar Fret Noise", "Breath Noise", "Seashore", "Bird Tweet",
    "Telephone Ring", "Helicopter", "Applause", "Gunshot"};

constexpr std::uint8_t SongDrumBankMsb = 127;

// A row serves twice: its name goes into every model, and a category other than -1 also gives a
// conversion in the models that hold that category.
struct Kit {
    std::uint8_t program;
    const char* name;
    int category; // the drum category it converts to, -1 for none
};

constexpr Kit DrumKits[] = {
    {0, "Standard Kit", 73}, {8, "Room Kit", 75},        {16, "Power Kit", 74},
    {24, "Electronic Kit", -1}, {25, "Analog Kit", -1}, {32, "Jazz Kit", 81},
    {40, "Brush Kit", 80},   {48, "Orchestra Kit", -1},  {56, "SFX Kit", -1},
};

// Song programs on bank 0/0 and the category of the same instrument.
constexpr std::pair<std::uint8_t, int> MelodicConversions[] = {
    {24, 0},  {25, 1},  {26, 20}, {27, 4},  {29, 7},  {30, 8},  {32, 9},  {33, 10}, {34, 12},
    {35, 13}, {36, 11}, {37, 11}, {48, 14}, {49, 15}, {52, 31}, {56, 17}, {61, 16}, {66, 18},
};

// The names follow this note without gaps, so entry i names note 27 + i: entry 11, Acoustic Snare,
// is note 38 and the last of the 55 is note 81.
constexpr int FirstNamedDrumNote = 27;
constexpr std::array<const char*, 55> DrumNoteNames{
    "High Q", "Slap", "Scratch Push", "Scratch Pull", "Sticks", "Square Click",
    "Metronome Click", "Metronome Bell", "Acoustic Bass Drum", "Bass Drum 1", "Side Stick",
    "Acoustic Snare", "Hand Clap", "Electric Snare", "Low Floor Tom", "Closed Hi-Hat",
    "High Floor Tom", "Pedal Hi-Hat", "Low Tom", "Open Hi-Hat", "Low-Mid Tom", "Hi-Mid Tom",
    "Crash Cymbal 1", "High Tom", "Ride Cymbal 1", "Chinese Cymbal", "Ride Bell", "Tambourine",
    "Splash Cymbal", "Cowbell", "Crash Cymbal 2", "Vibraslap", "Ride Cymbal 2", "Hi Bongo",
    "Low Bongo", "Mute Hi Conga", "Open Hi Conga", "Low Conga", "High Timbale", "Low Timbale",
    "High Agogo", "Low Agogo", "Cabasa", "Maracas", "Short Whistle", "Long Whistle",
    "Short Guiro", "Long Guiro", "Claves", "Hi Wood Block", "Low Wood Block", "Mute Cuica",
    "Open Cuica", "Mute Triangle", "Open Triangle"};

// True when the category row came with this generation or an earlier one. Row 0 has generation 1,
// so model 0 lacks it and models 1 to 6 have it. A row outside the table yields a null pointer and
// counts as not held.
bool holds(int generation, int row)
{
    const VexaVoiceRow* r = vexaVoiceRow(row);
    return r && r->generation != NoGeneration && r->generation <= generation;
}

// Takes the lowest voice row of the category, so the order of the voice table decides the name:
// category 0 has two voices and gives NylonGuitar(Hot). Categories 2 and 32 have no voice and
// would give an empty name, but shippedModel() does not ask for them, since their generation of
// 255 is in no model.
QByteArray firstVoiceName(int category)
{
    for (int v = 0; v < VoiceRowCount; ++v)
        if (voiceTableEntry(v)->category == category)
            return voiceTableEntry(v)->displayName;
    return QByteArray();
}

struct Rgb {
    std::uint8_t r, g, b;
};

constexpr std::array<Rgb, ShippedModelCount> ModelColours{{
    {52, 84, 156}, {36, 132, 118}, {150, 84, 40}, {116, 52, 140}, {176, 134, 30}, {160, 40, 52},
    {84, 148, 52}}};

// Holds the pixels top row first; only bitmap() deals with the stored order of rows and colours.
class Canvas {
public:
    Canvas() : pixels_(PictureWidth * PictureHeight, Rgb{0, 0, 0}) {}

    // Clips to the picture, so a rectangle reaching outside it paints just the pixels that exist.
    // With exclusive ends, fill(7, 7, 11, 11) paints 4 x 4 pixels.
    void fill(int x0, int y0, int x1, int y1, Rgb colour) // x1, y1 exclusive; y from the top
    {
        for (int y = std::max(y0, 0); y < std::min(y1, PictureHeight); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, PictureWidth); ++x)
                pixels_[static_cast<std::size_t>(y * PictureWidth + x)] = colour;
    }

    QByteArray bitmap() const
    {
        // Starting from zeros settles the padding: 181 pixels take 543 bytes, and the loop never
        // writes the 544th byte of a row.
        QByteArray out(PictureBytes, '\0');
        for (int y = 0; y < PictureHeight; ++y) {
            // Turns the picture upside down: y = 0 lands at 35 * 544 = 19,040 and y = 35 at offset
            // 0.
            char* row = out.data() + (PictureHeight - 1 - y) * PictureRowBytes;
            for (int x = 0; x < PictureWidth; ++x) {
                const Rgb& p = pixels_[static_cast<std::size_t>(y * PictureWidth + x)];
                row[3 * x] = static_cast<char>(p.b);
                row[3 * x + 1] = static_cast<char>(p.g);
                row[3 * x + 2] = static_cast<char>(p.r);
            }
        }
        return out;
    }

private:
    std::vector<Rgb> pixels_;
};

} // namespace

// Outside the range the result is an empty string and not a null pointer, so it can be converted
// or printed without a check.
const char* shippedModelFileName(int generation)
{
    if (generation < 0 || generation >= ShippedModelCount)
        return "";
    return FileNames[static_cast<std::size_t>(generation)];
}

ModelFileContent shippedModel(int generation)
{
    ModelFileContent m;
    if (generation < 0 || generation >= ShippedModelCount)
        return m;
    m.name = ModelNames[static_cast<std::size_t>(generation)];

    for (std::size_t p = 0; p < GeneralMidiNames.size(); ++p)
        m.programNames.push_back({0, 0, static_cast<std::uint8_t>(p), GeneralMidiNames[p]});
    // Several category rows can share one bank and program, and the first held row names it. Rows
    // 10 and 11 are both 8/0/17, so the name is that of category 10, ElectricBass(Normal), and row
    // 11 adds nothing.
    std::set<std::tuple<int, int, int>> named;
    for (int row = 0; row < VexaVoiceRowCount; ++row) {
        const VexaVoiceRow& r = *vexaVoiceRow(row);
        if (holds(generation, row) && named.insert({r.bankMsb, r.bankLsb, r.program}).second)
            m.programNames.push_back({r.bankMsb, r.bankLsb, r.program, firstVoiceName(row)});
    }
    for (const Kit& kit : DrumKits)
        m.programNames.push_back({SongDrumBankMsb, 0, kit.program, kit.name});

    // A conversion is added only when the model has the category it leads to. Model 0 gets ten of
    // the eighteen rows; program 24 leads to category 0 and so first converts in model 1.
    for (const auto& [program, category] : MelodicConversions)
        if (holds(generation, category))
            m.conversions.push_back({0, 0, program, category});
    // The kit categories came with generation 6, so earlier models name the kits but convert none
    // of them.
    for (const Kit& kit : DrumKits)
        if (kit.category >= 0 && holds(generation, kit.category))
            m.conversions.push_back({SongDrumBankMsb, 0, kit.program, kit.category});

    // One byte per category row, holding the number 1 or 0 and not a digit character.
    m.categoryFlags = QByteArray(VexaVoiceRowCount, '\0');
    for (int row = 0; row < VexaVoiceRowCount; ++row)
        m.categoryFlags[row] = holds(generation, row) ? 1 : 0;

    m.picture = modelPicture(generation);

    for (std::size_t i = 0; i < DrumNoteNames.size(); ++i)
        m.drumNames.push_back({SongDrumBankMsb, 0, 0, static_cast<std::uint8_t>(FirstNamedDrumNote + i),
                               DrumNoteNames[i]});
    return m;
}

QByteArray modelPicture(int generation)
{
    if (generation < 0 || generation >= ShippedModelCount)
        return QByteArray();
    const Rgb colour = ModelColours[static_cast<std::size_t>(generation)];
    const Rgb body{44, 44, 48}, white{236, 236, 230}, black{20, 20, 22}, dark{70, 70, 76};
    Canvas c;
    // Later fills cover earlier ones, so the order matters: the colour is painted over the whole
    // picture and the body over all but a frame three pixels wide.
    c.fill(0, 0, PictureWidth, PictureHeight, colour);
    c.fill(3, 3, PictureWidth - 3, PictureHeight - 3, body);

    // Panel: one lit lamp per generation, a display window and, on drum models, four pads.
    for (int i = 0; i < ShippedModelCount; ++i)
        c.fill(7 + 6 * i, 7, 11 + 6 * i, 11, i <= generation ? colour : dark);
    c.fill(60, 6, 110, 13, Rgb{24, 60, 70});
    // The bar grows by 7 pixels with each generation; generation 2 gives 21.
    c.fill(62, 8, 62 + 7 * (generation + 1), 11, Rgb{120, 220, 200});
    // The pads are painted on every model and lit only where category 73, the first drum row, is
    // held.
    for (int i = 0; i < 4; ++i)
        c.fill(124 + 12 * i, 6, 133 + 12 * i, 13, holds(generation, 73) ? colour : dark);

    // Keys: 28 white keys, black keys in groups of two and three.
    const int keysTop = 15, keysBottom = PictureHeight - 5, keyWidth = 6, firstKey = 6;
    // A key is 5 pixels wide at a step of 6, which leaves one column of body colour between
    // neighbours.
    for (int k = 0; k < 28; ++k)
        c.fill(firstKey + k * keyWidth, keysTop, firstKey + k * keyWidth + keyWidth - 1, keysBottom, white);
    // The 28 white keys have 27 gaps between them. Key 0 is a C, so k % 7 is 2 at E and 6 at B.
    for (int k = 0; k < 27; ++k) {
        const int step = k % 7;
        if (step == 2 || step == 6)
            continue; // no black key between E-F and B-C
        // Centres the black key on the gap: for k = 0 the gap is column 11 and the key covers
        // columns 10 to 12.
        const int x = firstKey + (k + 1) * keyWidth - 2;
        c.fill(x, keysTop, x + 3, keysTop + 9, black);
    }
    return c.bitmap();
}
