/*
 * Builds one list of every collation this program knows, on first use. The fixed entries of
 * kCollations come first, then the UCA 14.0.0 entries that CCollationList makes from a table of
 * character sets and a table of languages, then an index from number to place in the list.
 * FindCollation, IsUnknownCollation and CollationTable all read that single list through
 * Collations(). The list is never changed after it is built, so the pointers they hand out stay
 * valid for the rest of the program. ReadFrmTableCollation takes a .frm header's two collation
 * bytes and uses FindCollation to decide whether the high byte is part of the number.
 */
#include "tablefiles/definition/collation_table.h"

#include "platform/byte_order.h"

#include <QFile>
#include <deque>
#include <iterator>
#include <string>
#include <vector>

namespace {

// MariaDB 10.11: information_schema.COLLATIONS joined with CHARACTER_SETS (ID, character
// set, collation, MAXLEN, IS_DEFAULT), every collation that has a number below 2048, with
// the numbers MySQL 8 gave collations MariaDB does not have among them (marked). Those are
// never a character set's default here: the tables are recreated on MariaDB's defaults.
const CCollationInfo kCollations[] = {
    {1, "big5", "big5_chinese_ci", 2, true},
    {2, "latin2", "latin2_czech_cs", 1, false},
    {3, "dec8", "dec8_swedish_ci", 1, true},
    {4, "cp850", "cp850_general_ci", 1, true},
    {5, "latin1", "latin1_german1_ci", 1, false},
    {6, "hp8", "hp8_english_ci", 1, true},
    {7, "koi8r", "koi8r_general_ci", 1, true},
    {8, "latin1", "latin1_swedish_ci", 1, true},
    {9, "latin2", "latin2_general_ci", 1, true},
    {10, "swe7", "swe7_swedish_ci", 1, true},
    {11, "ascii", "ascii_general_ci", 1, true},
    {12, "ujis", "ujis_japanese_ci", 3, true},
    {13, "sjis", "sjis_japanese_ci", 2, true},
    {14, "cp1251", "cp1251_bulgarian_ci", 1, false},
    {15, "latin1", "latin1_danish_ci", 1, false},
    {16, "hebrew", "hebrew_general_ci", 1, true},
    {18, "tis620", "tis620_thai_ci", 1, true},
    {19, "euckr", "euckr_korean_ci", 2, true},
    {20, "latin7", "latin7_estonian_cs", 1, false},
    {21, "latin2", "latin2_hungarian_ci", 1, false},
    {22, "koi8u", "koi8u_general_ci", 1, true},
    {23, "cp1251", "cp1251_ukrainian_ci", 1, false},
    {24, "gb2312", "gb2312_chinese_ci", 2, true},
    {25, "greek", "greek_general_ci", 1, true},
    {26, "cp1250", "cp1250_general_ci", 1, true},
    {27, "latin2", "latin2_croatian_ci", 1, false},
    {28, "gbk", "gbk_chinese_ci", 2, true},
    {29, "cp1257", "cp1257_lithuanian_ci", 1, false},
    {30, "latin5", "latin5_turkish_ci", 1, true},
    {31, "latin1", "latin1_german2_ci", 1, false},
    {32, "armscii8", "armscii8_general_ci", 1, true},
    {33, "utf8mb3", "utf8mb3_general_ci", 3, true},
    {34, "cp1250", "cp1250_czech_cs", 1, false},
    {35, "ucs2", "ucs2_general_ci", 2, true},
    {36, "cp866", "cp866_general_ci", 1, true},
    {37, "keybcs2", "keybcs2_general_ci", 1, true},
    {38, "macce", "macce_general_ci", 1, true},
    {39, "macroman", "macroman_general_ci", 1, true},
    {40, "cp852", "cp852_general_ci", 1, true},
    {41, "latin7", "latin7_general_ci", 1, true},
    {42, "latin7", "latin7_general_cs", 1, false},
    {43, "macce", "macce_bin", 1, false},
    {44, "cp1250", "cp1250_croatian_ci", 1, false},
    {45, "utf8mb4", "utf8mb4_general_ci", 4, true},
    {46, "utf8mb4", "utf8mb4_bin", 4, false},
    {47, "latin1", "latin1_bin", 1, false},
    {48, "latin1", "latin1_general_ci", 1, false},
    {49, "latin1", "latin1_general_cs", 1, false},
    {50, "cp1251", "cp1251_bin", 1, false},
    {51, "cp1251", "cp1251_general_ci", 1, true},
    {52, "cp1251", "cp1251_general_cs", 1, false},
    {53, "macroman", "macroman_bin", 1, false},
    {54, "utf16", "utf16_general_ci", 4, true},
    {55, "utf16", "utf16_bin", 4, false},
    {56, "utf16le", "utf16le_general_ci", 4, true},
    {57, "cp1256", "cp1256_general_ci", 1, true},
    {58, "cp1257", "cp1257_bin", 1, false},
    {59, "cp1257", "cp1257_general_ci", 1, true},
    {60, "utf32", "utf32_general_ci", 4, true},
    {61, "utf32", "utf32_bin", 4, false},
    {62, "utf16le", "utf16le_bin", 4, false},
    {63, "binary", "binary", 1, true},
    {64, "armscii8", "armscii8_bin", 1, false},
    {65, "ascii", "ascii_bin", 1, false},
    {66, "cp1250", "cp1250_bin", 1, false},
    {67, "cp1256", "cp1256_bin", 1, false},
    {68, "cp866", "cp866_bin", 1, false},
    {69, "dec8", "dec8_bin", 1, false},
    {70, "greek", "greek_bin", 1, false},
    {71, "hebrew", "hebrew_bin", 1, false},
    {72, "hp8", "hp8_bin", 1, false},
    {73, "keybcs2", "keybcs2_bin", 1, false},
    {74, "koi8r", "koi8r_bin", 1, false},
    {75, "koi8u", "koi8u_bin", 1, false},
    {76, "utf8mb3", "utf8mb3_tolower_ci", 3, false}, // MySQL 8
    {77, "latin2", "latin2_bin", 1, false},
    {78, "latin5", "latin5_bin", 1, false},
    {79, "latin7", "latin7_bin", 1, false},
    {80, "cp850", "cp850_bin", 1, false},
    {81, "cp852", "cp852_bin", 1, false},
    {82, "swe7", "swe7_bin", 1, false},
    {83, "utf8mb3", "utf8mb3_bin", 3, false},
    {84, "big5", "big5_bin", 2, false},
    {85, "euckr", "euckr_bin", 2, false},
    {86, "gb2312", "gb2312_bin", 2, false},
    {87, "gbk", "gbk_bin", 2, false},
    {88, "sjis", "sjis_bin", 2, false},
    {89, "tis620", "tis620_bin", 1, false},
    {90, "ucs2", "ucs2_bin", 2, false},
    {91, "ujis", "ujis_bin", 3, false},
    {92, "geostd8", "geostd8_general_ci", 1, true},
    {93, "geostd8", "geostd8_bin", 1, false},
    {94, "latin1", "latin1_spanish_ci", 1, false},
    {95, "cp932", "cp932_japanese_ci", 2, true},
    {96, "cp932", "cp932_bin", 2, false},
    {97, "eucjpms", "eucjpms_japanese_ci", 3, true},
    {98, "eucjpms", "eucjpms_bin", 3, false},
    {99, "cp1250", "cp1250_polish_ci", 1, false},
    {101, "utf16", "utf16_unicode_ci", 4, false},
    {102, "utf16", "utf16_icelandic_ci", 4, false},
    {103, "utf16", "utf16_latvian_ci", 4, false},
    {104, "utf16", "utf16_romanian_ci", 4, false},
    {105, "utf16", "utf16_slovenian_ci", 4, false},
    {106, "utf16", "utf16_polish_ci", 4, false},
    {107, "utf16", "utf16_estonian_ci", 4, false},
    {108, "utf16", "utf16_spanish_ci", 4, false},
    {109, "utf16", "utf16_swedish_ci", 4, false},
    {110, "utf16", "utf16_turkish_ci", 4, false},
    {111, "utf16", "utf16_czech_ci", 4, false},
    {112, "utf16", "utf16_danish_ci", 4, false},
    {113, "utf16", "utf16_lithuanian_ci", 4, false},
    {114, "utf16", "utf16_slovak_ci", 4, false},
    {115, "utf16", "utf16_spanish2_ci", 4, false},
    {116, "utf16", "utf16_roman_ci", 4, false},
    {117, "utf16", "utf16_persian_ci", 4, false},
    {118, "utf16", "utf16_esperanto_ci", 4, false},
    {119, "utf16", "utf16_hungarian_ci", 4, false},
    {120, "utf16", "utf16_sinhala_ci", 4, false},
    {121, "utf16", "utf16_german2_ci", 4, false},
    {122, "utf16", "utf16_croatian_mysql561_ci", 4, false},
    {123, "utf16", "utf16_unicode_520_ci", 4, false},
    {124, "utf16", "utf16_vietnamese_ci", 4, false},
    {128, "ucs2", "ucs2_unicode_ci", 2, false},
    {129, "ucs2", "ucs2_icelandic_ci", 2, false},
    {130, "ucs2", "ucs2_latvian_ci", 2, false},
    {131, "ucs2", "ucs2_romanian_ci", 2, false},
    {132, "ucs2", "ucs2_slovenian_ci", 2, false},
    {133, "ucs2", "ucs2_polish_ci", 2, false},
    {134, "ucs2", "ucs2_estonian_ci", 2, false},
    {135, "ucs2", "ucs2_spanish_ci", 2, false},
    {136, "ucs2", "ucs2_swedish_ci", 2, false},
    {137, "ucs2", "ucs2_turkish_ci", 2, false},
    {138, "ucs2", "ucs2_czech_ci", 2, false},
    {139, "ucs2", "ucs2_danish_ci", 2, false},
    {140, "ucs2", "ucs2_lithuanian_ci", 2, false},
    {141, "ucs2", "ucs2_slovak_ci", 2, false},
    {142, "ucs2", "ucs2_spanish2_ci", 2, false},
    {143, "ucs2", "ucs2_roman_ci", 2, false},
    {144, "ucs2", "ucs2_persian_ci", 2, false},
    {145, "ucs2", "ucs2_esperanto_ci", 2, false},
    {146, "ucs2", "ucs2_hungarian_ci", 2, false},
    {147, "ucs2", "ucs2_sinhala_ci", 2, false},
    {148, "ucs2", "ucs2_german2_ci", 2, false},
    {149, "ucs2", "ucs2_croatian_mysql561_ci", 2, false},
    {150, "ucs2", "ucs2_unicode_520_ci", 2, false},
    {151, "ucs2", "ucs2_vietnamese_ci", 2, false},
    {159, "ucs2", "ucs2_general_mysql500_ci", 2, false},
    {160, "utf32", "utf32_unicode_ci", 4, false},
    {161, "utf32", "utf32_icelandic_ci", 4, false},
    {162, "utf32", "utf32_latvian_ci", 4, false},
    {163, "utf32", "utf32_romanian_ci", 4, false},
    {164, "utf32", "utf32_slovenian_ci", 4, false},
    {165, "utf32", "utf32_polish_ci", 4, false},
    {166, "utf32", "utf32_estonian_ci", 4, false},
    {167, "utf32", "utf32_spanish_ci", 4, false},
    {168, "utf32", "utf32_swedish_ci", 4, false},
    {169, "utf32", "utf32_turkish_ci", 4, false},
    {170, "utf32", "utf32_czech_ci", 4, false},
    {171, "utf32", "utf32_danish_ci", 4, false},
    {172, "utf32", "utf32_lithuanian_ci", 4, false},
    {173, "utf32", "utf32_slovak_ci", 4, false},
    {174, "utf32", "utf32_spanish2_ci", 4, false},
    {175, "utf32", "utf32_roman_ci", 4, false},
    {176, "utf32", "utf32_persian_ci", 4, false},
    {177, "utf32", "utf32_esperanto_ci", 4, false},
    {178, "utf32", "utf32_hungarian_ci", 4, false},
    {179, "utf32", "utf32_sinhala_ci", 4, false},
    {180, "utf32", "utf32_german2_ci", 4, false},
    {181, "utf32", "utf32_croatian_mysql561_ci", 4, false},
    {182, "utf32", "utf32_unicode_520_ci", 4, false},
    {183, "utf32", "utf32_vietnamese_ci", 4, false},
    {192, "utf8mb3", "utf8mb3_unicode_ci", 3, false},
    {193, "utf8mb3", "utf8mb3_icelandic_ci", 3, false},
    {194, "utf8mb3", "utf8mb3_latvian_ci", 3, false},
    {195, "utf8mb3", "utf8mb3_romanian_ci", 3, false},
    {196, "utf8mb3", "utf8mb3_slovenian_ci", 3, false},
    {197, "utf8mb3", "utf8mb3_polish_ci", 3, false},
    {198, "utf8mb3", "utf8mb3_estonian_ci", 3, false},
    {199, "utf8mb3", "utf8mb3_spanish_ci", 3, false},
    {200, "utf8mb3", "utf8mb3_swedish_ci", 3, false},
    {201, "utf8mb3", "utf8mb3_turkish_ci", 3, false},
    {202, "utf8mb3", "utf8mb3_czech_ci", 3, false},
    {203, "utf8mb3", "utf8mb3_danish_ci", 3, false},
    {204, "utf8mb3", "utf8mb3_lithuanian_ci", 3, false},
    {205, "utf8mb3", "utf8mb3_slovak_ci", 3, false},
    {206, "utf8mb3", "utf8mb3_spanish2_ci", 3, false},
    {207, "utf8mb3", "utf8mb3_roman_ci", 3, false},
    {208, "utf8mb3", "utf8mb3_persian_ci", 3, false},
    {209, "utf8mb3", "utf8mb3_esperanto_ci", 3, false},
    {210, "utf8mb3", "utf8mb3_hungarian_ci", 3, false},
    {211, "utf8mb3", "utf8mb3_sinhala_ci", 3, false},
    {212, "utf8mb3", "utf8mb3_german2_ci", 3, false},
    {213, "utf8mb3", "utf8mb3_croatian_mysql561_ci", 3, false},
    {214, "utf8mb3", "utf8mb3_unicode_520_ci", 3, false},
    {215, "utf8mb3", "utf8mb3_vietnamese_ci", 3, false},
    {223, "utf8mb3", "utf8mb3_general_mysql500_ci", 3, false},
    {224, "utf8mb4", "utf8mb4_unicode_ci", 4, false},
    {225, "utf8mb4", "utf8mb4_icelandic_ci", 4, false},
    {226, "utf8mb4", "utf8mb4_latvian_ci", 4, false},
    {227, "utf8mb4", "utf8mb4_romanian_ci", 4, false},
    {228, "utf8mb4", "utf8mb4_slovenian_ci", 4, false},
    {229, "utf8mb4", "utf8mb4_polish_ci", 4, false},
    {230, "utf8mb4", "utf8mb4_estonian_ci", 4, false},
    {231, "utf8mb4", "utf8mb4_spanish_ci", 4, false},
    {232, "utf8mb4", "utf8mb4_swedish_ci", 4, false},
    {233, "utf8mb4", "utf8mb4_turkish_ci", 4, false},
    {234, "utf8mb4", "utf8mb4_czech_ci", 4, false},
    {235, "utf8mb4", "utf8mb4_danish_ci", 4, false},
    {236, "utf8mb4", "utf8mb4_lithuanian_ci", 4, false},
    {237, "utf8mb4", "utf8mb4_slovak_ci", 4, false},
    {238, "utf8mb4", "utf8mb4_spanish2_ci", 4, false},
    {239, "utf8mb4", "utf8mb4_roman_ci", 4, false},
    {240, "utf8mb4", "utf8mb4_persian_ci", 4, false},
    {241, "utf8mb4", "utf8mb4_esperanto_ci", 4, false},
    {242, "utf8mb4", "utf8mb4_hungarian_ci", 4, false},
    {243, "utf8mb4", "utf8mb4_sinhala_ci", 4, false},
    {244, "utf8mb4", "utf8mb4_german2_ci", 4, false},
    {245, "utf8mb4", "utf8mb4_croatian_mysql561_ci", 4, false},
    {246, "utf8mb4", "utf8mb4_unicode_520_ci", 4, false},
    {247, "utf8mb4", "utf8mb4_vietnamese_ci", 4, false},
    // MySQL 8 (not in MariaDB): gb18030 and the UCA 9.0.0 collations of utf8mb4.
    {248, "gb18030", "gb18030_chinese_ci", 4, true},
    {249, "gb18030", "gb18030_bin", 4, false},
    {250, "gb18030", "gb18030_unicode_520_ci", 4, false},
    {255, "utf8mb4", "utf8mb4_0900_ai_ci", 4, false},
    {256, "utf8mb4", "utf8mb4_de_pb_0900_ai_ci", 4, false},
    {257, "utf8mb4", "utf8mb4_is_0900_ai_ci", 4, false},
    {258, "utf8mb4", "utf8mb4_lv_0900_ai_ci", 4, false},
    {259, "utf8mb4", "utf8mb4_ro_0900_ai_ci", 4, false},
    {260, "utf8mb4", "utf8mb4_sl_0900_ai_ci", 4, false},
    {261, "utf8mb4", "utf8mb4_pl_0900_ai_ci", 4, false},
    {262, "utf8mb4", "utf8mb4_et_0900_ai_ci", 4, false},
    {263, "utf8mb4", "utf8mb4_es_0900_ai_ci", 4, false},
    {264, "utf8mb4", "utf8mb4_sv_0900_ai_ci", 4, false},
    {265, "utf8mb4", "utf8mb4_tr_0900_ai_ci", 4, false},
    {266, "utf8mb4", "utf8mb4_cs_0900_ai_ci", 4, false},
    {267, "utf8mb4", "utf8mb4_da_0900_ai_ci", 4, false},
    {268, "utf8mb4", "utf8mb4_lt_0900_ai_ci", 4, false},
    {269, "utf8mb4", "utf8mb4_sk_0900_ai_ci", 4, false},
    {270, "utf8mb4", "utf8mb4_es_trad_0900_ai_ci", 4, false},
    {271, "utf8mb4", "utf8mb4_la_0900_ai_ci", 4, false},
    {273, "utf8mb4", "utf8mb4_eo_0900_ai_ci", 4, false},
    {274, "utf8mb4", "utf8mb4_hu_0900_ai_ci", 4, false},
    {275, "utf8mb4", "utf8mb4_hr_0900_ai_ci", 4, false},
    {277, "utf8mb4", "utf8mb4_vi_0900_ai_ci", 4, false},
    {278, "utf8mb4", "utf8mb4_0900_as_cs", 4, false},
    {279, "utf8mb4", "utf8mb4_de_pb_0900_as_cs", 4, false},
    {280, "utf8mb4", "utf8mb4_is_0900_as_cs", 4, false},
    {281, "utf8mb4", "utf8mb4_lv_0900_as_cs", 4, false},
    {282, "utf8mb4", "utf8mb4_ro_0900_as_cs", 4, false},
    {283, "utf8mb4", "utf8mb4_sl_0900_as_cs", 4, false},
    {284, "utf8mb4", "utf8mb4_pl_0900_as_cs", 4, false},
    {285, "utf8mb4", "utf8mb4_et_0900_as_cs", 4, false},
    {286, "utf8mb4", "utf8mb4_es_0900_as_cs", 4, false},
    {287, "utf8mb4", "utf8mb4_sv_0900_as_cs", 4, false},
    {288, "utf8mb4", "utf8mb4_tr_0900_as_cs", 4, false},
    {289, "utf8mb4", "utf8mb4_cs_0900_as_cs", 4, false},
    {290, "utf8mb4", "utf8mb4_da_0900_as_cs", 4, false},
    {291, "utf8mb4", "utf8mb4_lt_0900_as_cs", 4, false},
    {292, "utf8mb4", "utf8mb4_sk_0900_as_cs", 4, false},
    {293, "utf8mb4", "utf8mb4_es_trad_0900_as_cs", 4, false},
    {294, "utf8mb4", "utf8mb4_la_0900_as_cs", 4, false},
    {296, "utf8mb4", "utf8mb4_eo_0900_as_cs", 4, false},
    {297, "utf8mb4", "utf8mb4_hu_0900_as_cs", 4, false},
    {298, "utf8mb4", "utf8mb4_hr_0900_as_cs", 4, false},
    {300, "utf8mb4", "utf8mb4_vi_0900_as_cs", 4, false},
    {303, "utf8mb4", "utf8mb4_ja_0900_as_cs", 4, false},
    {304, "utf8mb4", "utf8mb4_ja_0900_as_cs_ks", 4, false},
    {305, "utf8mb4", "utf8mb4_0900_as_ci", 4, false},
    {306, "utf8mb4", "utf8mb4_ru_0900_ai_ci", 4, false},
    {307, "utf8mb4", "utf8mb4_ru_0900_as_cs", 4, false},
    {308, "utf8mb4", "utf8mb4_zh_0900_as_cs", 4, false},
    {309, "utf8mb4", "utf8mb4_0900_bin", 4, false},
    {310, "utf8mb4", "utf8mb4_nb_0900_ai_ci", 4, false},
    {311, "utf8mb4", "utf8mb4_nb_0900_as_cs", 4, false},
    {312, "utf8mb4", "utf8mb4_nn_0900_ai_ci", 4, false},
    {313, "utf8mb4", "utf8mb4_nn_0900_as_cs", 4, false},
    {314, "utf8mb4", "utf8mb4_sr_latn_0900_ai_ci", 4, false},
    {315, "utf8mb4", "utf8mb4_sr_latn_0900_as_cs", 4, false},
    {316, "utf8mb4", "utf8mb4_bs_0900_ai_ci", 4, false},
    {317, "utf8mb4", "utf8mb4_bs_0900_as_cs", 4, false},
    {318, "utf8mb4", "utf8mb4_bg_0900_ai_ci", 4, false},
    {319, "utf8mb4", "utf8mb4_bg_0900_as_cs", 4, false},
    {320, "utf8mb4", "utf8mb4_gl_0900_ai_ci", 4, false},
    {321, "utf8mb4", "utf8mb4_gl_0900_as_cs", 4, false},
    {322, "utf8mb4", "utf8mb4_mn_cyrl_0900_ai_ci", 4, false},
    {323, "utf8mb4", "utf8mb4_mn_cyrl_0900_as_cs", 4, false},
    {576, "utf8mb3", "utf8mb3_croatian_ci", 3, false},
    {577, "utf8mb3", "utf8mb3_myanmar_ci", 3, false},
    {578, "utf8mb3", "utf8mb3_thai_520_w2", 3, false},
    {608, "utf8mb4", "utf8mb4_croatian_ci", 4, false},
    {609, "utf8mb4", "utf8mb4_myanmar_ci", 4, false},
    {610, "utf8mb4", "utf8mb4_thai_520_w2", 4, false},
    {640, "ucs2", "ucs2_croatian_ci", 2, false},
    {641, "ucs2", "ucs2_myanmar_ci", 2, false},
    {642, "ucs2", "ucs2_thai_520_w2", 2, false},
    {672, "utf16", "utf16_croatian_ci", 4, false},
    {673, "utf16", "utf16_myanmar_ci", 4, false},
    {674, "utf16", "utf16_thai_520_w2", 4, false},
    {736, "utf32", "utf32_croatian_ci", 4, false},
    {737, "utf32", "utf32_myanmar_ci", 4, false},
    {738, "utf32", "utf32_thai_520_w2", 4, false},
    {1025, "big5", "big5_chinese_nopad_ci", 2, false},
    {1027, "dec8", "dec8_swedish_nopad_ci", 1, false},
    {1028, "cp850", "cp850_general_nopad_ci", 1, false},
    {1030, "hp8", "hp8_english_nopad_ci", 1, false},
    {1031, "koi8r", "koi8r_general_nopad_ci", 1, false},
    {1032, "latin1", "latin1_swedish_nopad_ci", 1, false},
    {1033, "latin2", "latin2_general_nopad_ci", 1, false},
    {1034, "swe7", "swe7_swedish_nopad_ci", 1, false},
    {1035, "ascii", "ascii_general_nopad_ci", 1, false},
    {1036, "ujis", "ujis_japanese_nopad_ci", 3, false},
    {1037, "sjis", "sjis_japanese_nopad_ci", 2, false},
    {1040, "hebrew", "hebrew_general_nopad_ci", 1, false},
    {1042, "tis620", "tis620_thai_nopad_ci", 1, false},
    {1043, "euckr", "euckr_korean_nopad_ci", 2, false},
    {1046, "koi8u", "koi8u_general_nopad_ci", 1, false},
    {1048, "gb2312", "gb2312_chinese_nopad_ci", 2, false},
    {1049, "greek", "greek_general_nopad_ci", 1, false},
    {1050, "cp1250", "cp1250_general_nopad_ci", 1, false},
    {1052, "gbk", "gbk_chinese_nopad_ci", 2, false},
    {1054, "latin5", "latin5_turkish_nopad_ci", 1, false},
    {1056, "armscii8", "armscii8_general_nopad_ci", 1, false},
    {1057, "utf8mb3", "utf8mb3_general_nopad_ci", 3, false},
    {1059, "ucs2", "ucs2_general_nopad_ci", 2, false},
    {1060, "cp866", "cp866_general_nopad_ci", 1, false},
    {1061, "keybcs2", "keybcs2_general_nopad_ci", 1, false},
    {1062, "macce", "macce_general_nopad_ci", 1, false},
    {1063, "macroman", "macroman_general_nopad_ci", 1, false},
    {1064, "cp852", "cp852_general_nopad_ci", 1, false},
    {1065, "latin7", "latin7_general_nopad_ci", 1, false},
    {1067, "macce", "macce_nopad_bin", 1, false},
    {1069, "utf8mb4", "utf8mb4_general_nopad_ci", 4, false},
    {1070, "utf8mb4", "utf8mb4_nopad_bin", 4, false},
    {1071, "latin1", "latin1_nopad_bin", 1, false},
    {1074, "cp1251", "cp1251_nopad_bin", 1, false},
    {1075, "cp1251", "cp1251_general_nopad_ci", 1, false},
    {1077, "macroman", "macroman_nopad_bin", 1, false},
    {1078, "utf16", "utf16_general_nopad_ci", 4, false},
    {1079, "utf16", "utf16_nopad_bin", 4, false},
    {1080, "utf16le", "utf16le_general_nopad_ci", 4, false},
    {1081, "cp1256", "cp1256_general_nopad_ci", 1, false},
    {1082, "cp1257", "cp1257_nopad_bin", 1, false},
    {1083, "cp1257", "cp1257_general_nopad_ci", 1, false},
    {1084, "utf32", "utf32_general_nopad_ci", 4, false},
    {1085, "utf32", "utf32_nopad_bin", 4, false},
    {1086, "utf16le", "utf16le_nopad_bin", 4, false},
    {1088, "armscii8", "armscii8_nopad_bin", 1, false},
    {1089, "ascii", "ascii_nopad_bin", 1, false},
    {1090, "cp1250", "cp1250_nopad_bin", 1, false},
    {1091, "cp1256", "cp1256_nopad_bin", 1, false},
    {1092, "cp866", "cp866_nopad_bin", 1, false},
    {1093, "dec8", "dec8_nopad_bin", 1, false},
    {1094, "greek", "greek_nopad_bin", 1, false},
    {1095, "hebrew", "hebrew_nopad_bin", 1, false},
    {1096, "hp8", "hp8_nopad_bin", 1, false},
    {1097, "keybcs2", "keybcs2_nopad_bin", 1, false},
    {1098, "koi8r", "koi8r_nopad_bin", 1, false},
    {1099, "koi8u", "koi8u_nopad_bin", 1, false},
    {1101, "latin2", "latin2_nopad_bin", 1, false},
    {1102, "latin5", "latin5_nopad_bin", 1, false},
    {1103, "latin7", "latin7_nopad_bin", 1, false},
    {1104, "cp850", "cp850_nopad_bin", 1, false},
    {1105, "cp852", "cp852_nopad_bin", 1, false},
    {1106, "swe7", "swe7_nopad_bin", 1, false},
    {1107, "utf8mb3", "utf8mb3_nopad_bin", 3, false},
    {1108, "big5", "big5_nopad_bin", 2, false},
    {1109, "euckr", "euckr_nopad_bin", 2, false},
    {1110, "gb2312", "gb2312_nopad_bin", 2, false},
    {1111, "gbk", "gbk_nopad_bin", 2, false},
    {1112, "sjis", "sjis_nopad_bin", 2, false},
    {1113, "tis620", "tis620_nopad_bin", 1, false},
    {1114, "ucs2", "ucs2_nopad_bin", 2, false},
    {1115, "ujis", "ujis_nopad_bin", 3, false},
    {1116, "geostd8", "geostd8_general_nopad_ci", 1, false},
    {1117, "geostd8", "geostd8_nopad_bin", 1, false},
    {1119, "cp932", "cp932_japanese_nopad_ci", 2, false},
    {1120, "cp932", "cp932_nopad_bin", 2, false},
    {1121, "eucjpms", "eucjpms_japanese_nopad_ci", 3, false},
    {1122, "eucjpms", "eucjpms_nopad_bin", 3, false},
    {1125, "utf16", "utf16_unicode_nopad_ci", 4, false},
    {1147, "utf16", "utf16_unicode_520_nopad_ci", 4, false},
    {1152, "ucs2", "ucs2_unicode_nopad_ci", 2, false},
    {1174, "ucs2", "ucs2_unicode_520_nopad_ci", 2, false},
    {1184, "utf32", "utf32_unicode_nopad_ci", 4, false},
    {1206, "utf32", "utf32_unicode_520_nopad_ci", 4, false},
    {1216, "utf8mb3", "utf8mb3_unicode_nopad_ci", 3, false},
    {1238, "utf8mb3", "utf8mb3_unicode_520_nopad_ci", 3, false},
    {1248, "utf8mb4", "utf8mb4_unicode_nopad_ci", 4, false},
    {1270, "utf8mb4", "utf8mb4_unicode_520_nopad_ci", 4, false},
};

// MariaDB's UCA 14.0.0 collations (10.10 on) are numbered from 2048 by their parts: the
// character set (a block of 256), the language rules (a block of 8), then NO PAD, accent
// and case sensitivity as the three lowest bits.
constexpr int kFirstUca1400Number = 2048;

// One character set of the generated UCA 14.0.0 family. Its place in kUca1400Charsets is the block
// of 256 its numbers take, so reordering that table would renumber every generated collation.
struct CUca1400Charset
{
    // The server's name of the character set. It is copied into each generated entry's charset
    // field and starts the collation's name.
    const char *charset;
    // Bytes of the widest character, copied as the generated entries' maxBytes.
    int maxBytes;
};

// The order gives the blocks: utf8mb3 at place 0 starts at 2048, utf8mb4 at 2304, ucs2 at 2560,
// utf16 at 2816 and utf32 at 3072.
const CUca1400Charset kUca1400Charsets[] = {
    {"utf8mb3", 3}, {"utf8mb4", 4}, {"ucs2", 2}, {"utf16", 4}, {"utf32", 4},
};

// The language rules by their place; "" is the rules of no language, null a place no
// collation uses.
const char *const kUca1400Tailorings[] = {
    "",          "icelandic", "latvian",   "romanian", "slovenian", "polish",     "estonian",
    "spanish",   "swedish",   "turkish",   "czech",    "danish",    "lithuanian", "slovak",
    "spanish2",  "roman",     "persian",   "esperanto", "hungarian", "sinhala",   "german2",
    nullptr,     nullptr,     "vietnamese", "croatian",
};

// Every collation in number order, and each number's place in it, made once.
class CCollationList
{
public:
    // m_all is filled first and m_places is built from it last. Find relies on m_places matching
    // m_all, so nothing may be added to m_all after the index is made.
    CCollationList()
    {
        // The fixed entries are in ascending number order and all below 2048, so appending the
        // generated ones after them keeps the whole list sorted.
        m_all.assign(std::begin(kCollations), std::end(kCollations));
        // Character set outermost, then language, then the eight flag values. This visits the
        // numbers in rising order, which the number-order promise and the use of m_all.back()
        // below depend on.
        for (size_t c = 0; c < std::size(kUca1400Charsets); ++c) {
            for (size_t t = 0; t < std::size(kUca1400Tailorings); ++t) {
                // Places 21 and 22 name no language, so no collation is made for them. Their
                // numbers stay unknown, for example 2048 + 21 * 8 = 2216 for utf8mb3.
                if (!kUca1400Tailorings[t])
                    continue;
                // In the three low bits, 1 is case sensitive, 2 is accent sensitive and 4 is NO
                // PAD. All eight values are made for each of the 23 languages, giving 5 * 23 * 8 =
                // 920 generated entries.
                for (int flags = 0; flags < 8; ++flags)
                    AddUca1400(int(c), int(t), flags);
            }
        }
        // The index runs from 0 up to the last entry's number, which is the largest. That is utf32
        // croatian with all flags: 2048 + 1024 + 192 + 7 = 3271. Numbers no collation takes hold
        // -1.
        m_places.assign(size_t(m_all.back().number) + 1, -1);
        // An int16_t place is enough because the list holds far fewer than 32767 entries. If a
        // number appeared twice, only its later entry would be reachable.
        for (size_t i = 0; i < m_all.size(); ++i)
            m_places[m_all[i].number] = int16_t(i);
    }

    // A bounds check and one index read, so every number costs the same to look up.
    const CCollationInfo *Find(int number) const
    {
        // Zero, negative numbers, numbers past the largest one and gaps such as 17 or 100 all give
        // null.
        if (number <= 0 || size_t(number) >= m_places.size() || m_places[size_t(number)] < 0)
            return nullptr;
        // The result points into m_all, which does not change after construction.
        return &m_all[size_t(m_places[size_t(number)])];
    }

    // The vector is built once and never changed afterwards, so its data pointer stays valid for
    // the program's life.
    const std::vector<CCollationInfo> &All() const { return m_all; }

private:
    // Appends one generated entry. The name and the number are built from the same three parts, so
    // they always agree.
    void AddUca1400(int charset, int tailoring, int flags)
    {
        // charset indexes kUca1400Charsets and tailoring indexes kUca1400Tailorings. The
        // constructor passes only places whose language is not null.
        const CUca1400Charset &set = kUca1400Charsets[charset];
        // Every generated name starts with the character set and _uca1400. For example, utf8mb4
        // with polish and flags 0 gives utf8mb4_uca1400_polish_ai_ci.
        std::string name = std::string(set.charset) + "_uca1400";
        // The empty language at place 0 adds nothing, giving names such as utf8mb3_uca1400_ai_ci.
        if (*kUca1400Tailorings[tailoring])
            name += std::string("_") + kUca1400Tailorings[tailoring];
        // NO PAD comes before the accent and case parts, so flags 5 give ..._nopad_ai_cs.
        if (flags & 4)
            name += "_nopad";
        name += (flags & 2) ? "_as" : "_ai";
        name += (flags & 1) ? "_cs" : "_ci";
        m_names.push_back(std::move(name));
        // For example, utf8mb4 (1), polish (5) and flags 0 give 2048 + 256 + 40 + 0 = 2344; the
        // same with flags 7 gives 2351.
        const int number = kFirstUca1400Number + (charset << 8) + (tailoring << 3) + flags;
        // The entry keeps only a pointer to the name held in m_names. Because that string object
        // is never moved, the pointer stays valid while m_all itself reallocates. The largest
        // number, 3271, fits uint16_t. Generated entries are never a character set's default.
        m_all.push_back({uint16_t(number), set.charset, m_names.back().c_str(), set.maxBytes, false});
    }

    // All collations in ascending number order; CollationTable hands out its storage directly.
    std::vector<CCollationInfo> m_all;
    std::deque<std::string> m_names; // a deque never moves what it holds
    // Number to place in m_all, with -1 where no collation has that number.
    std::vector<int16_t> m_places;
};

// A function-local static: it is built on the first call to any lookup, C++ initializes it only
// once even across threads, and it lasts until exit.
const CCollationList &Collations()
{
    static const CCollationList list;
    return list;
}

} // namespace

// Returns a pointer into the shared list that is valid for the program's life; callers must not
// free it.
const CCollationInfo *FindCollation(int number)
{
    return Collations().Find(number);
}

// 0 means the file named no collation, so it is not counted as unknown. Only a nonzero number the
// list lacks, such as 17 or 5000, gives true.
bool IsUnknownCollation(int number)
{
    return number != 0 && FindCollation(number) == nullptr;
}

// count may be null when only the pointer is wanted.
const CCollationInfo *CollationTable(int *count)
{
    // Asking for the table builds the list if no lookup has done so yet.
    const std::vector<CCollationInfo> &all = Collations().All();
    if (count)
        *count = static_cast<int>(all.size());
    return all.data();
}

// Every failure, including a file too short to hold byte 38, gives 0, the same value as a header
// that names no collation.
int ReadFrmTableCollation(const QString &frmPath)
{
    // The file is read only here, and QFile closes it when it goes out of scope.
    QFile file(frmPath);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // At most 64 bytes are read and a shorter file gives fewer, so n is the real count and is
    // passed along with the bytes.
    const QByteArray head = file.read(64);
    const auto *bytes = reinterpret_cast<const unsigned char *>(head.constData());
    const int64_t n = head.size();
    // Without byte 38 there is no number at all.
    if (n < 39)
        return 0;
    // The server keeps the number's low byte at 38 and its high byte at 41 (collations
    // above 255, such as utf8mb4_croatian_ci). Servers before 5.0 could keep other things
    // at 41: a high byte that names no collation is not taken.
    const int low = byte_order::Byte(bytes, n, 38);
    // For example, utf8mb4_croatian_ci is 608, kept as 96 at byte 38 and 2 at byte 41: (2 << 8) |
    // 96 = 608.
    const int full = (byte_order::Byte(bytes, n, 41) << 8) | low;
    // The high byte counts only when it makes a different number that the list holds. A zero high
    // byte gives low itself. A stray 5 beside a low byte of 8 gives 1288, which the list lacks, so
    // 8 is returned.
    return full != low && FindCollation(full) != nullptr ? full : low;
}
