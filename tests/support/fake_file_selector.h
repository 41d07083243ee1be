#pragma once

#include <QList>
#include <deque>

#include "platform/file_selector.h"

namespace tovaka {

// Answers with the queued choices in order; nothing (a cancelled dialog) when the queue is empty.
class FakeFileSelector : public FileSelector {
public:
    QCoro::Task<std::optional<QString>> pickImage() override {
        ++imageRequests;
        co_return nextAnswer();
    }

    QCoro::Task<QStringList> pickImages(int limit) override {
        imagesLimits.append(limit);
        if (multiAnswers.empty()) co_return QStringList();
        QStringList answer = multiAnswers.front();
        multiAnswers.pop_front();
        co_return answer.mid(0, limit);
    }

    QCoro::Task<std::optional<QString>> pickFile(QStringList nameFilters) override {
        fileRequests.append(nameFilters);
        co_return nextAnswer();
    }

    std::deque<std::optional<QString>> answers;
    int imageRequests = 0;
    std::deque<QStringList> multiAnswers;  // answers of pickImages
    QList<int> imagesLimits;
    QList<QStringList> fileRequests;  // the filters of each pickFile call

private:
    std::optional<QString> nextAnswer() {
        if (answers.empty()) return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

}  // namespace tovaka
