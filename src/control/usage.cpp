// The usage text of option "?", on standard error.
#include "common/bounded_text.h"
#include "common/version.h"
#include "console/screen_toolkit.h"
#include "control/options.h"
#include "platform/console_services.h"

namespace {

// The first string opens with a line end because the banner written before it has none.
constexpr const char* usage_lines[] = {
    "\nUsage: VEMRO { /option... }\n",
    " option:\n",
    "    D=[dirname(ｶﾚﾝﾄ)]   #データファイルパス名\n",
    "    R=[filename(内蔵)]  #リブータプログラム名\n",
    "    T=[0,1~1000(15)]    #自動実行時間(0=OFF)\n",
    "    L                   #ログセーブする\n",
    "    P=[0|(1)|2]         #パスワードモード\n",
    "    M=[1~7(3)]          #マークカラー\n",
    "    C=[1~7(7)]          #カーソルカラー\n",
    "    W=[filename(内蔵)]  #警報プログラム名\n",
    "    E=[filename]        #終了時実行付加プログラム名\n",
    "    K                   #リターンキーのみを許可する\n",
    "    S=[(0)|1|2]         #フリースペースモード\n",
    "    A=[1~7(7)]          #スケジューラカラー\n",
    "    F                   #高速起動ファイルを作成しない\n",
    "    O                   #CONFIG.SYSをAUTO_RUN.BATに出力する\n",
};

}  // namespace

// apply_option calls orderly_exit as soon as this returns, so the closing get_key holds the text
// on the screen until a key is pressed.
void show_usage() {
    char banner[64];
    char name[32];
    format_text(name, "%s %s", "VEMRO.EXE", program_version);
    // Fits with room to spare: a full name is 31 characters, so the banner takes at most 1 + 31 +
    // 2 + 7 = 41 of its 64 bytes.
    format_text(banner, "\a%s  %s", name, "(09.01)");
    write_standard_error(banner);
    for (const char* line : usage_lines) write_standard_error(line);
    write_standard_output("\x1b[>1h");
    get_key();
}
