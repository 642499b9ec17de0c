<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP" sourcelanguage="en">
<context>
    <name>quintorel::Message</name>
    <message>
        <source>Could not decode picture %1: %2</source>
        <translation>ﾋﾞｯﾄﾏｯﾌﾟ %1 を読み込めません: %2</translation>
    </message>
    <message>
        <source>its pixels are JPEG data (compression 4), which is not supported</source>
        <translation>画素がJPEGﾃﾞｰﾀ(圧縮形式 4)で、扱えません</translation>
    </message>
    <message>
        <source>its pixels are PNG data (compression 5), which is not supported</source>
        <translation>画素がPNGﾃﾞｰﾀ(圧縮形式 5)で、扱えません</translation>
    </message>
    <message>
        <source>unsupported compression %1</source>
        <translation>圧縮形式 %1 は扱えません</translation>
    </message>
    <message>
        <source>unsupported bit count %1</source>
        <translation>ﾋﾞｯﾄ数 %1 は扱えません</translation>
    </message>
    <message>
        <source>unsupported bit count %1 with compression %2</source>
        <translation>圧縮形式 %2 のﾋﾞｯﾄ数 %1 は扱えません</translation>
    </message>
    <message>
        <source>unsupported top-down compression %1</source>
        <translation>上から下への並びの圧縮形式 %1 は扱えません</translation>
    </message>
    <message>
        <source>invalid size %1 x %2</source>
        <translation>大きさ %1 x %2 が不正です</translation>
    </message>
    <message>
        <source>too large</source>
        <translation>大きすぎます</translation>
    </message>
    <message>
        <source>cut short</source>
        <translation>ﾌｧｲﾙが途中で切れています</translation>
    </message>
    <message>
        <source>empty picture</source>
        <translation>ﾌｧｲﾙが空です</translation>
    </message>
    <message>
        <source>unsupported header size %1</source>
        <translation>ﾍｯﾀﾞｰの大きさ %1 は扱えません</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>ﾒﾓﾘが足りません</translation>
    </message>
    <message>
        <source>the file changed after it was added</source>
        <translation>追加した後にﾌｧｲﾙが変更されました</translation>
    </message>
    <message>
        <source>Could not write file %1: %2</source>
        <translation>ﾌｧｲﾙ %1 に書き込めません: %2</translation>
    </message>
    <message>
        <source>Could not create file %1: %2</source>
        <translation>ﾌｧｲﾙ %1 を作成できません: %2</translation>
    </message>
    <message>
        <source>entry %1 (%2)</source>
        <translation>%1 番目の構成ﾌｧｲﾙ (%2)</translation>
    </message>
    <message>
        <source>Cannot use %1: the picture is empty</source>
        <translation>%1 は使えません: ﾋﾞｯﾄﾏｯﾌﾟが空です</translation>
    </message>
    <message>
        <source>Cannot use %1: it is %2 x %3 pixels, but %4 is %5 x %6; every frame must have the size of the first</source>
        <translation>%1 は使えません: %2 x %3 ﾋﾟｸｾﾙですが、%4 は %5 x %6 ﾋﾟｸｾﾙです。すべてのﾌﾚｰﾑは最初のﾌﾚｰﾑと同じ大きさでなければなりません</translation>
    </message>
    <message>
        <source>Could not convert %1: %2</source>
        <translation>%1 を変換できません: %2</translation>
    </message>
    <message>
        <source>Could not make the clip: %1</source>
        <translation>AVIﾌｧｲﾙを作成できません: %1</translation>
    </message>
    <message>
        <source>Could not read directory %1: %2</source>
        <translation>ﾃﾞｨﾚｸﾄﾘ %1 を読み込めません: %2</translation>
    </message>
    <message>
        <source>Could not change to directory %1: %2</source>
        <translation>ﾃﾞｨﾚｸﾄﾘ %1 に移動できません: %2</translation>
    </message>
    <message>
        <source>%1=%2 is not a whole number of mebibytes; using the default</source>
        <translation>%1=%2 はﾒﾋﾞﾊﾞｲﾄ単位の整数ではありません。既定値を使います</translation>
    </message>
    <message>
        <source>not a PNG image header</source>
        <translation>PNGのﾍｯﾀﾞｰではありません</translation>
    </message>
    <message>
        <source>inconsistent image header</source>
        <translation>PNGのﾍｯﾀﾞｰが画素と合いません</translation>
    </message>
    <message>
        <source>not a JPEG frame header</source>
        <translation>JPEGのﾌﾚｰﾑﾍｯﾀﾞｰではありません</translation>
    </message>
    <message>
        <source>inconsistent frame header</source>
        <translation>JPEGのﾌﾚｰﾑﾍｯﾀﾞｰが画素と合いません</translation>
    </message>
    <message>
        <source>The key colour %1 is not in the given palette, so it cannot have an entry of its own</source>
        <translation>透過色 %1 は指定のﾊﾟﾚｯﾄにないため、透過色の項目を作れません</translation>
    </message>
    <message>
        <source>The given palette does not hold Windows&apos; 20 static colours at entries 0-9 and 246-255</source>
        <translation>指定のﾊﾟﾚｯﾄの項目 0-9 と 246-255 に Windows の 20 の静的色がありません</translation>
    </message>
</context>
<context>
    <name>quintorel::TAboutBox</name>
    <message>
        <source>Free software under GPL-3.0-or-later, with no warranty</source>
        <translation>GPL-3.0-or-later のﾌﾘｰｿﾌﾄｳｪｱです (無保証)</translation>
    </message>
</context>
<context>
    <name>quintorel::ProgressBox</name>
    <message>
        <source>Adding bitmap files to the composition list</source>
        <translation>構成ファイル一覧にビットマップファイルを追加しています</translation>
    </message>
    <message>
        <source>Checking the bitmap files</source>
        <translation>ビットマップファイルを確認しています</translation>
    </message>
    <message>
        <source>Writing the AVI file</source>
        <translation>AVIファイルを作成しています</translation>
    </message>
    <message>
        <source>Finishing the AVI file</source>
        <translation>AVIファイルを仕上げています</translation>
    </message>
    <message>
        <source>Saving; it can no longer be cancelled</source>
        <translation>保存しています。もうキャンセルできません</translation>
    </message>
    <message>
        <source>Cancelling</source>
        <translation>キャンセルしています</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
</context>
</TS>
