/*
 * Holds the starting word list and puts it on disk where none exists yet. The text is put together
 * from a header of notes and a table of words, and is written only when the file is absent, so a
 * list the user has edited stays as it is.
 */
#include "rules/default_forbidden_words.h"

#include <string_view>
#include <system_error>

#include "app/whole_file.h"

namespace pelgrane::rules {
namespace {

// Every line begins with "#", the mark of a note; a line added without it would stand in the file
// as a word.
constexpr std::string_view kHeader =
    "# 违禁词（广告法极限词）：每行一个词或短语，以 # 开头的行是说明。\n"
    "# 修改规则里 [words] file= 指向这个文件时，标题、卖点和描述文字里的这些词被删除（action=remove）\n"
    "# 或只列出（action=report）。请按自己的类目增删。\n";

// The finder takes the longest match at each place, so the order here is only for reading.
constexpr std::string_view kWords[] = {
    // 国家级、最高级、最佳及同类用语
    "国家级",
    "国家级产品",
    "世界级",
    "全球级",
    "宇宙级",
    "最高级",
    "最佳",
    "最好",
    "最优",
    "最优秀",
    "最高",
    "最低",
    "最低价",
    "最便宜",
    "最先进",
    "最强",
    "最大",
    "最热销",
    "最受欢迎",
    "最流行",
    "最时尚",
    "最新科技",
    "史上最",
    "全网最低",
    "全国最低",
    "全网最低价",
    // 第一、唯一及同类用语
    "第一",
    "中国第一",
    "全网第一",
    "销量第一",
    "排名第一",
    "第一品牌",
    "NO.1",
    "No.1",
    "TOP1",
    "Top1",
    "唯一",
    "独一无二",
    "独家",
    "首个",
    "首选",
    "全国首家",
    "全球首发",
    // 顶级、极品及同类用语
    "顶级",
    "顶尖",
    "极品",
    "极致",
    "至尊",
    "巅峰",
    "无敌",
    "终极",
    "王牌",
    "冠军",
    "绝对",
    "万能",
    "史无前例",
    "前无古人",
    "遥遥领先",
    "世界领先",
    "全球领先",
    "领导品牌",
    "领袖品牌",
    "填补国内空白",
    "国家免检",
    "质量免检",
    "永不褪色",
    "百分之百",
};

}  // namespace

std::string DefaultForbiddenWordsText() {
  std::string text = "\xEF\xBB\xBF";
  for (char c : kHeader) {
    // The header is kept with bare line feeds, and each gets its carriage return here to match the
    // word lines.
    if (c == '\n') text += '\r';
    text += c;
  }
  for (std::string_view word : kWords) {
    text += word;
    text += "\r\n";
  }
  return text;
}

bool EnsureForbiddenWordsFile(const std::filesystem::path& programFolder) {
  const std::filesystem::path file = programFolder / kForbiddenWordsFileName;
  std::error_code error;
  // An existing file counts whatever it holds, so a list the user has emptied stays empty. With
  // the error_code this does not throw.
  if (std::filesystem::exists(file, error)) return true;
  return app::WriteWholeFile(file, DefaultForbiddenWordsText());
}

}  // namespace pelgrane::rules
