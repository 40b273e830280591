#pragma once

#include "shell/components/KeptLook.h"
#include "shell/pictures/PictureDecoding.h"
#include "shell/pictures/StreamedPicture.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

#include <optional>

namespace shell {

// Shows a picture built into the executable. The picture is decoded when
// it is set, which checks it, and held only while the component is on
// screen: most windows are hidden most of the time. A JPEG picture and a
// bitmap stored as it is are only checked, and drawn a row at a time
// (StreamedPicture).
class TImage : public KeepsLook<QWidget>
{
    Q_OBJECT
public:
    explicit TImage(QWidget *parent);
    void setPicture(const QString &file);  // throws PictureError
    Picture picture() const;               // decoded again when not held
    QSize pictureSize() const { return m_size; }
    QString pictureFile() const { return m_file; }
    // Where the component lies; with `autoSize`, only its top-left corner,
    // and it takes the picture's size.
    void setPlace(const QRect &place, bool autoSize);
    // In a web page a picture fetched later (LaterPictures.h) may not have
    // arrived when the component is built: until it has, the component has
    // no picture, and no size if it takes the picture's.
    bool waitsForPicture() const { return m_waiting; }
    void takeArrivedPicture();             // throws PictureError
    void setCenter(bool center) { m_center = center; update(); }
    // Where the picture's top-left corner lies in the component.
    QPoint pictureOffset() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void hold();
    void letGo();

    QString m_file;
    QSize m_size;
    QRect m_place;
    bool m_autoSize = false;
    bool m_waiting = false;
    std::optional<StreamedPicture> m_streamed;  // drawn a row at a time, never held
    Picture m_picture;
    QImage m_image;
    bool m_center = false;
};

} // namespace shell
