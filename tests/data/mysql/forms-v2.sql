-- A schema as people write it, each line in a form the server writes back
-- in its own way: the comparison with the database the mariadb client
-- builds from it, or with that database's dump, finds nothing.
SET NAMES utf8mb4;

CREATE TABLE authors (
  id int PRIMARY KEY,
  name varchar(40) CHARACTER SET utf8 COLLATE utf8_general_ci NOT NULL,
  born YEAR,
  flag boolean DEFAULT false,
  active BOOL DEFAULT TRUE,
  note varchar(20) DEFAULT NULL,
  changed timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP,
  rating INT DEFAULT 3,
  UNIQUE uq_name (name)
) ENGINE=InnoDB DEFAULT CHARSET=utf8 COLLATE=utf8_general_ci;

CREATE TABLE books (
  id int NOT NULL AUTO_INCREMENT,
  author_id int,
  title varchar(80) COLLATE utf8mb3_general_ci,
  qty INT(11) DEFAULT 0,
  doc JSON,
  PRIMARY KEY (id),
  CONSTRAINT fk_books_author FOREIGN KEY (author_id) REFERENCES authors (id) ON DELETE RESTRICT ON UPDATE RESTRICT,
  CONSTRAINT chk_qty CHECK (qty >= 0)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb3;

CREATE TABLE tags (
  seq int AUTO_INCREMENT PRIMARY KEY,
  label varchar(20) CHARACTER SET utf8mb4 NOT NULL,
  book_id int,
  FOREIGN KEY (book_id) REFERENCES books (id)
) ENGINE=InnoDB COLLATE=utf8mb4_unicode_ci;

-- The view named first selects from the other.
CREATE VIEW z_books AS
  SELECT b.id, b.title, b.qty, a.name AS author
  FROM books b JOIN authors a ON a.id = b.author_id
  WHERE b.qty > 0;
CREATE VIEW a_summary AS SELECT author, COUNT(*) AS n FROM z_books GROUP BY author;

DELIMITER ;;
CREATE PROCEDURE count_books(OUT n int)
BEGIN
  -- every book counts
  SELECT COUNT(*) INTO n FROM books; # even those out of stock
END ;;
CREATE FUNCTION stock_of(b int) RETURNS int
  READS SQL DATA
BEGIN
  # the quantity on hand
  RETURN (SELECT qty FROM books WHERE id = b);
END ;;
CREATE TRIGGER books_bi BEFORE INSERT ON books FOR EACH ROW
BEGIN
  -- never below zero
  IF NEW.qty < 0 THEN
    SET NEW.qty = 0;
  END IF;
END ;;
DELIMITER ;
